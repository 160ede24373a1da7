/*
 * Builds the filter bar and the two panels of the content page from a report and the view's
 * current filters. Data goes one way: tiles() and cells() turn the report into what the treemap
 * and the matrix draw, and showsTotals() decides whether the totals follow. Clicks go the other
 * way, through setContentFilters() on the view, which takes language, website and section
 * together, so each caller has to pass on whatever it wants kept. Those writes go through later(),
 * because the rebuild they cause replaces the very widget that was clicked.
 */
#include "dashboard/pages/DashboardContentPage.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DesktopDashboardTreemap.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardPalette.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardCountRows.h"
#include "dashboard/pages/DashboardTexts.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "platform/ui/MenuToolButton.h"
#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;
using View = DesktopDashboardContentView;

// A write to the screen's filters rebuilds the page, the button that asked for it
// included: it waits until that button has finished its click.
void later(View &view, std::function<void(View &)> write)
{
    // The call is posted to the view, so it runs from the event loop once the click handler has
    // returned, and Qt drops it if the view is destroyed first. Called directly, `write` could
    // delete the button while its own signal is still being emitted.
    QMetaObject::invokeMethod(
        &view, [&view, write = std::move(write)] { write(view); }, Qt::QueuedConnection);
}

// Menu and button texts take "&" as a mnemonic mark.
QString literal(QString text)
{
    // "Q&A" becomes "Q&&A", which is drawn as "Q&A"; left as it is, the mark would vanish and the
    // A would become a shortcut.
    return text.replace(u'&', u"&&"_s);
}

// Starts from the widget's own palette, so the other roles keep their colours. Both text roles are
// set because buttons draw with ButtonText and plain labels with WindowText.
void tint(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::ButtonText, theme::cyan);
    palette.setColor(QPalette::WindowText, theme::cyan);
    widget->setPalette(palette);
}

// A button of the page: cyan text, at least 44 high.
QPushButton *pageButton(const QString &label, const QString &id, QWidget *parent)
{
    auto *button = new QPushButton(literal(label), parent);
    button->setObjectName(id);
    button->setFont(dashboardFont(14, QFont::Normal));
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    tint(button);
    return button;
}

// An empty column without margins. Both panels cast its layout back to QVBoxLayout without a
// check, so the layout made here has to stay of that type.
QWidget *stack(QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    return box;
}

// The button shows the current content language and its menu offers the others. A pick does not
// change the button's text here: it writes the filter, and the rebuilt page gets a new button with
// the new name.
QToolButton *languageMenu(View &view, const DesktopDashboardReport &report, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    // The globe says it is a menu: no arrow (at this height it would sit under the label).
    auto *button = new MenuToolButton(parent);
    button->setObjectName(u"dashboard-content-language"_s);
    button->setText(literal(DashboardContentPage::languageName(view.contentLanguage(), language)));
    // Takes the name without literal(), since the doubled "&" is meant only for drawn text.
    button->setAccessibleName(DashboardContentPage::languageName(view.contentLanguage(), language));
    button->setIcon(SymbolIcons::icon(u"globe"_s, theme::cyan, QSize(16, 16)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setFont(dashboardFont(TextStyle::subheadline, QFont::DemiBold));
    // The size hint depends on the text, icon, style and font, so this comes after they are set. A
    // hint of 24 gives 40 and is raised to 44; a hint of 34 gives 50.
    button->setMinimumHeight(std::max(44, button->sizeHint().height() + 16));
    button->setCursor(Qt::PointingHandCursor);
    tint(button);

    auto *menu = new QMenu(button);
    // A menu opens as a window of its own, so it is given the dashboard's colours explicitly.
    useDashboardPalette(menu);
    // `add` is used only inside this function and may capture by reference. The handler inside it
    // runs long afterwards, so it holds its own copy of `code`.
    auto add = [&](const QString &code, const QString &id) {
        QAction *action = menu->addAction(literal(DashboardContentPage::languageName(code, language)));
        action->setObjectName(id);
        QObject::connect(action, &QAction::triggered, &view, [&view, code] {
            // The two empty values clear the website and the section: picking a language also ends
            // any focus on a section.
            later(view, [code](View &screen) { screen.setContentFilters(code, std::nullopt, std::nullopt); });
        });
    };
    add(u"all"_s, u"all"_s);
    for (const QString &code : report.availableLanguages) {
        // "other" may be among the report's languages but gets no menu entry, so it cannot be
        // picked as a filter here.
        if (code != u"other")
            add(code, code);
    }
    button->setMenu(menu);
    return button;
}

// The treemap with a button to the list of sections below it. When no section has a views figure
// there are no tiles, and a placeholder takes the place of both; the note on grouping is shown
// either way.
QWidget *distributionPanel(View &view, const DesktopDashboardReport &report, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    QWidget *body = stack(nullptr);
    auto *layout = static_cast<QVBoxLayout *>(body->layout());
    const QList<DesktopDashboardContentTile> tiles = DashboardContentPage::tiles(report, language);
    if (tiles.isEmpty()) {
        layout->addWidget(dashboardEmpty(language, body));
    } else {
        // A click on a tile focuses its section, and a click on the focused tile clears the focus;
        // the content language is kept in both cases. The tile is copied, because the queued write
        // runs after the treemap's call has ended.
        auto toggle = [&view](const DesktopDashboardContentTile &tile) {
            later(view, [tile](View &screen) {
                // Compared when the queued write runs, so it sees the filters as they are then.
                // Website and section must both match, as two websites can have a section of the
                // same name.
                const bool focused = screen.contentSite() == tile.site && screen.contentSection() == tile.section;
                if (focused)
                    screen.setContentFilters(screen.contentLanguage(), std::nullopt, std::nullopt);
                else
                    screen.setContentFilters(screen.contentLanguage(), tile.site, tile.section);
            });
        };
        layout->addWidget(new DesktopDashboardTreemap(
            tiles, text(language, DashboardTexts::contentAttention), language, toggle, body));
        // The number counts the tiles, so sections without a views figure are not in it.
        QPushButton *records = pageButton(
            text(language, DashboardTexts::sections) + u" · "_s + DashboardICU::number(qint64(tiles.size()), language),
            u"dashboard-sections"_s, body);
        // Opening the detail is not a filter write, so it is called straight from the click and
        // not through later().
        QObject::connect(records, &QPushButton::clicked, &view, [&view] { view.setDetail(DashboardDetail::sections); });
        layout->addWidget(records, 0, Qt::AlignLeft);
    }
    layout->addWidget(dashboardNote(text(language, DashboardTexts::sectionGrouping), body));
    QWidget *panel = dashboardPanel(u"01"_s, text(language, DashboardTexts::contentAttention),
        text(language, DashboardTexts::contentAttentionNote), body, parent);
    panel->setObjectName(u"dashboard-content-distribution"_s);
    return panel;
}

// The matrix and, when showsTotals() allows, the totals below it. The totals hang on the matrix:
// without cells the placeholder is shown alone, even if the report has totals.
QWidget *languagePanel(View &view, const DesktopDashboardReport &report, QWidget *parent)
{
    const DesktopDashboardLanguage language = view.language();
    QWidget *body = stack(nullptr);
    auto *layout = static_cast<QVBoxLayout *>(body->layout());
    const QList<DesktopDashboardLanguageCell> cells = DashboardContentPage::cells(report, language);
    if (cells.isEmpty()) {
        layout->addWidget(dashboardEmpty(language, body));
    } else {
        layout->addWidget(new DesktopDashboardLanguageMatrix(
            cells, view.contentLanguage(), language, isAccessibilitySize(TextSizeSetting::current()), body));
        if (DashboardContentPage::showsTotals(report, view.contentSite(), view.contentSection())) {
            auto *totals = stack(body);
            totals->setObjectName(u"dashboard-language-totals"_s);
            auto *totalsLayout = totals->layout();
            QLabel *heading = dashboardLabel(text(language, DashboardTexts::platformLanguages),
                dashboardFont(TextStyle::headline, QFont::DemiBold), theme::ink, totals);
            heading->setWordWrap(true);
            totalsLayout->addWidget(heading);
            totalsLayout->addWidget(dashboardNote(text(language, DashboardTexts::platformLanguagesNote), totals));
            QList<DashboardCountRows::Row> rows;
            for (const DesktopDashboardReport::LanguageRow &row : report.languageTotals)
                rows.append({DashboardContentPage::languageName(row.language, language), row.value});
            // The formatter is called later, when rows are painted or read, and holds a reference
            // to the view, so the view has to outlive this widget.
            auto *bars = new DashboardCountRows(
                DashboardCountRows::Kind::bar, std::move(rows),
                [&view](std::optional<qint64> value) { return view.number(value); }, totals);
            bars->setObjectName(u"dashboard-language-total-rows"_s);
            totalsLayout->addWidget(bars);
            layout->addWidget(totals);
        }
    }
    layout->addWidget(dashboardNote(text(language, DashboardTexts::unprefixedNote), body));
    QWidget *panel = dashboardPanel(u"02"_s, text(language, DashboardTexts::languageMatrix),
        text(language, DashboardTexts::languageMatrixNote), body, parent);
    panel->setObjectName(u"dashboard-content-languages"_s);
    return panel;
}

} // namespace

// The order matters: "all" is tested first because it stands for no single language, and any code
// that fromRaw() does not know ends at the last line. `language` affects only the first and the
// last answer, as a known language is shown under its own name.
QString DashboardContentPage::languageName(const QString &code, DesktopDashboardLanguage language)
{
    if (code == u"all")
        return text(language, DashboardTexts::allLanguages);
    if (const std::optional<DesktopDashboardLanguage> named = DesktopDashboardLanguage::fromRaw(code))
        return named->name();
    return text(language, DashboardTexts::otherLanguage);
}

// Made anew from the view's filters, so the button back exists only while there is a focus to
// leave. The stretch between the two keeps the menu at the leading edge and the button at the
// trailing one.
QWidget *DashboardContentPage::filter(View &view, const DesktopDashboardReport &report, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(u"dashboard-content-scope"_s);
    bar->setAccessibleName(text(view.language(), DashboardTexts::contentFilter));
    tint(bar);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(languageMenu(view, report, bar), 0, Qt::AlignVCenter);
    layout->addStretch(1);
    if (view.contentSite() || view.contentSection()) {
        QPushButton *back
            = pageButton(text(view.language(), DashboardTexts::showAllSections), u"dashboard-content-back"_s, bar);
        // Clears website and section together but passes the current content language on, which
        // would otherwise be lost.
        QObject::connect(back, &QPushButton::clicked, &view, [&view] {
            later(view,
                [](View &screen) { screen.setContentFilters(screen.contentLanguage(), std::nullopt, std::nullopt); });
        });
        layout->addWidget(back, 0, Qt::AlignVCenter);
    }
    return bar;
}

QWidget *DashboardContentPage::content(View &view, const DesktopDashboardReport &report, bool wide, QWidget *parent)
{
    auto *body = new QWidget(parent);
    body->setObjectName(u"dashboard-content"_s);
    // Both branches need one common type, hence the cast to the shared base class.
    QBoxLayout *layout = wide ? static_cast<QBoxLayout *>(new QHBoxLayout(body)) : new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    // Side by side the panels share the row and keep their content at the top.
    const Qt::Alignment align = wide ? Qt::AlignTop : Qt::Alignment();
    // Both panels get the same stretch, so side by side they are given equal shares of the spare
    // width.
    layout->addWidget(distributionPanel(view, report, body), 1, align);
    layout->addWidget(languagePanel(view, report, body), 1, align);
    return body;
}

QList<DesktopDashboardContentTile> DashboardContentPage::tiles(
    const DesktopDashboardReport &report, DesktopDashboardLanguage language)
{
    QList<DesktopDashboardContentTile> tiles;
    for (const DesktopDashboardReport::ContentSection &section : report.sections) {
        // Tests whether there is a figure, not its size: a section with 0 views still becomes a
        // tile, while one without a figure is left out.
        if (!section.views)
            continue;
        tiles.append({.site = section.siteID,
            .section = section.section,
            .title = dashboardSectionName(section.section, section.title, language),
            .views = *section.views});
    }
    return tiles;
}

// Unlike tiles(), this drops no row: the value is handed on as it stands. A row without a section
// speaks for the whole website and takes the website's name.
QList<DesktopDashboardLanguageCell> DashboardContentPage::cells(
    const DesktopDashboardReport &report, DesktopDashboardLanguage language)
{
    QList<DesktopDashboardLanguageCell> cells;
    for (const DesktopDashboardReport::LanguageRow &row : report.languageRows) {
        cells.append({.site = row.siteID,
            .section = row.section,
            .title = row.section ? dashboardSectionName(*row.section, row.title, language)
                                 : dashboardSiteName(row.siteID, language),
            .language = row.language,
            .value = row.value});
    }
    return cells;
}

// With three websites and no focus this is false even if there are totals; with one website, or a
// focused section, it is true as soon as the list of totals is not empty. The chosen content
// language does not count as a focus.
bool DashboardContentPage::showsTotals(const DesktopDashboardReport &report, const std::optional<QString> &contentSite,
    const std::optional<QString> &contentSection)
{
    const bool narrowed = report.sites.size() == 1 || contentSite || contentSection;
    return narrowed && !report.languageTotals.isEmpty();
}

} // namespace nvl
