/*
 * Builds the terminals page from one report as a tree of widgets: the totals, a card for each
 * terminal and a note, wrapped in a titled panel. dashboardTerminalsPage() puts the blocks
 * together, and totalsGrid() and the cards share one grid helper. Names, symbols and status lines
 * come from two lookup functions that also answer for unknown ids and statuses. The widgets are
 * filled once, so another report, language or width class needs a new page.
 */
#include "dashboard/pages/DashboardTerminalsPage.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardTexts.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;
namespace texts = DashboardTexts::terminalsPage;

// A grid of equal, flexible columns 9 apart with rows 9 apart, cells at the top.
QGridLayout *grid(QWidget *host, const QList<QWidget *> &cells, int columns)
{
    // Passing the host to the constructor installs the layout on it, so a host may go through here
    // only once. `columns` must be at least 1, because the cell positions below divide by it.
    auto *layout = new QGridLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(9);
    layout->setVerticalSpacing(9);
    for (int column = 0; column < columns; ++column) {
        // Equal stretch factors give the columns equal shares of the width that is left over,
        // whatever their cells hold.
        layout->setColumnStretch(column, 1);
        layout->setColumnMinimumWidth(column, 10);
    }
    // Cells fill row by row: with 3 columns, index 4 lands in row 1, column 1. Aligned to the top,
    // a short cell keeps its own height beside a taller one instead of being stretched.
    for (int index = 0; index < cells.size(); ++index)
        layout->addWidget(cells[index], index / columns, index % columns, Qt::AlignTop);
    return layout;
}

// The three totals are read straight from the report and not added up from the terminal cards, so
// web views and app views stay separate figures.
QWidget *totalsGrid(const DesktopDashboardReport &report, bool wide, DesktopDashboardLanguage language, QWidget *parent)
{
    auto *host = new QWidget(parent);
    host->setObjectName(u"dashboard-terminal-totals"_s);
    const QList<QWidget *> cells {
        dashboardMetric(
            text(language, texts::totalSessions), DashboardICU::number(report.metrics.sessions, language), {}, host),
        dashboardMetric(text(language, texts::webViews), DashboardICU::number(report.webViews, language), {}, host),
        dashboardMetric(text(language, texts::appViews), DashboardICU::number(report.appViews, language), {}, host),
    };
    // An accessibility text size comes before the width: the tiles then stand in one column even
    // when wide. With 2 columns the third tile moves to a second row.
    const int columns = isAccessibilitySize(TextSizeSetting::current()) ? 1 : (wide ? 3 : 2);
    grid(host, cells, columns);
    return host;
}

// Builds one terminal's card. The header with symbol, name and status is always there; the figures
// follow only for a "ready" terminal, and the coverage line only when all websites are shown
// together.
QWidget *terminalCard(
    const DesktopDashboardReport::Terminal &terminal, bool allSites, DesktopDashboardLanguage language, QWidget *parent)
{
    auto *card = dashboardFilledCard(11, theme::background, parent);
    card->setObjectName(u"dashboard-terminal-"_s + terminal.id);
    const DashboardTerminalLook look = dashboardTerminalLook(terminal.id, language);
    const QString status = dashboardTerminalStatus(terminal.status, language);
    // Name and status are also set on the card itself, so assistive technology can tell the cards
    // apart without reading their labels.
    card->setAccessibleName(look.name);
    card->setAccessibleDescription(status);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(9);

    auto *header = new QHBoxLayout;
    header->setSpacing(0);
    const QFont headline = dashboardFont(TextStyle::headline, QFont::DemiBold);
    // Taken from the headline font's height, so the symbol grows with the text: a height of 22
    // gives an icon of 20.
    const int iconSize = QFontMetrics(headline).height() - 2;
    auto *icon = new QLabel(card);
    icon->setObjectName(u"dashboard-terminal-symbol"_s);
    // A pixmap does not tell which symbol it was drawn from, so the name is kept as a property of
    // the label.
    icon->setProperty("symbol", look.symbol);
    icon->setPixmap(SymbolIcons::pixmap(look.symbol, theme::ink, QSize(iconSize, iconSize), card->devicePixelRatioF()));
    icon->setFixedSize(iconSize, iconSize);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    header->addSpacing(7);
    QLabel *name = dashboardLabel(look.name, headline, theme::ink, card);
    name->setObjectName(u"dashboard-terminal-name"_s);
    // The name keeps its natural width. When the card gets narrow, the status beside it gives way
    // and wraps.
    name->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    header->addWidget(name, 0, Qt::AlignVCenter);
    header->addSpacing(6);
    const bool ready = terminal.status == u"ready";
    QLabel *statusLabel
        = dashboardLabel(status, dashboardFont(12, QFont::Medium), ready ? theme::ink : theme::muted, card);
    statusLabel->setObjectName(u"dashboard-terminal-status"_s);
    // The status takes the rest of the row, right-aligned: the flexible space before it is its
    // own empty part. A third of a narrow column is less than a long status: it wraps rather
    // than widen the page.
    statusLabel->setWordWrap(true);
    statusLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header->addWidget(statusLabel, 1, Qt::AlignVCenter);
    layout->addLayout(header);
    // Any status other than "ready", a missing or unknown one included, ends the card after its
    // header, so no figures appear under it.
    if (!ready)
        return card;

    auto *figures = new QHBoxLayout;
    figures->setSpacing(18);
    figures->addWidget(dashboardInlineMetric(text(language, DashboardTexts::sessions),
                           DashboardICU::number(terminal.sessions, language), card),
        0, Qt::AlignVCenter);
    // Only "web" counts page views; the other ids, unknown ones included, get the caption for app
    // screen views.
    figures->addWidget(dashboardInlineMetric(text(language, terminal.id == u"web" ? texts::webViews : texts::appViews),
                           DashboardICU::number(terminal.views, language), card),
        0, Qt::AlignVCenter);
    // Takes the remaining width, which keeps the two figures together at the leading edge.
    figures->addStretch(1);
    layout->addLayout(figures);
    if (allSites) {
        // With a coverage of 2 and 3 expected, the English line reads "2 / 3 platforms reporting".
        const QString line = DashboardICU::number(terminal.coverage, language) + u" / "_s
            + DashboardICU::number(terminal.expected, language) + u' ' + text(language, texts::reporting);
        QLabel *coverage = dashboardLabel(line, dashboardFont(13, QFont::Normal), theme::muted, card);
        coverage->setObjectName(u"dashboard-terminal-coverage"_s);
        coverage->setWordWrap(true);
        layout->addWidget(coverage);
    }
    return card;
}

} // namespace

// Ids are matched exactly, letter case included. The product names are the same in both languages
// and so are plain literals; only the website and Android take a translated label, and Android
// shares the "iphone" symbol.
DashboardTerminalLook dashboardTerminalLook(const QString &id, DesktopDashboardLanguage language)
{
    if (id == u"web")
        return {text(language, texts::web), u"globe"_s};
    if (id == u"iphone")
        return {u"iPhone"_s, u"iphone"_s};
    if (id == u"macos")
        return {u"macOS"_s, u"laptopcomputer"_s};
    if (id == u"android")
        return {text(language, texts::android), u"iphone"_s};
    return {u"Windows"_s, u"desktopcomputer"_s};
}

// Maps the report's status words to their labels. The last return serves both terminals without an
// app and words not listed here, so a new status in the report shows as "App not developed" until
// it gets a row.
QString dashboardTerminalStatus(const QString &status, DesktopDashboardLanguage language)
{
    if (status == u"ready")
        return text(language, texts::ready);
    if (status == u"no_data")
        return text(language, DashboardTexts::noData);
    if (status == u"pending_setup")
        return text(language, texts::pendingSetup);
    if (status == u"awaiting_snapshot")
        return text(language, texts::awaitingSnapshot);
    return text(language, texts::undeveloped);
}

QWidget *dashboardTerminalsPage(const DesktopDashboardReport &report, bool wide, const QString &site,
    DesktopDashboardLanguage language, QWidget *parent)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(totalsGrid(report, wide, language, content));

    auto *cards = new QWidget(content);
    cards->setObjectName(u"dashboard-terminal-cards"_s);
    QList<QWidget *> cells;
    // Cards keep the report's order. With no terminals the card block stays empty, while the
    // totals and the note are still shown.
    for (const DesktopDashboardReport::Terminal &terminal : report.terminals)
        cells << terminalCard(terminal, site == u"all", language, cards);
    // The text size never changes this count: a card's header and figures fit a third.
    grid(cards, cells, wide ? 3 : 1);
    layout->addWidget(cards);
    layout->addWidget(dashboardNote(text(language, texts::note), content));

    QWidget *panel = dashboardPanel(u"01"_s, text(language, texts::title),
        text(language, site == u"all" ? texts::allSites : texts::oneSite), content, parent);
    panel->setObjectName(u"dashboard-terminals"_s);
    return panel;
}

} // namespace nvl
