/*
 * Keeps a copy of the latest headings, selection, texts, scheme and query, and draws the list from
 * them. The setters compare first, store the new values and then rebuild the rows from scratch, so
 * a row is never updated in place. The header is refreshed separately, because the pin can change
 * through the shared state without touching the rows. A click on a row goes to choose, which calls
 * onJump and then lets the state decide whether the list stays open.
 */
#include "workspace/ReaderContents.h"

#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"
#include "workspace/ReaderContentsRow.h"
#include "workspace/ReaderContentsState.h"
#include "reader/ReadingColors.h"
#include "platform/ui/SeparatorLine.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr QSize symbolSize {14, 14};

QColor secondary(const QPalette &palette)
{
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.55f);
    return color;
}

// Order counts: the same headings in another order compare as a different list.
QStringList idsOf(const QList<Heading> &headings)
{
    QStringList ids;
    for (const Heading &heading : headings)
        ids.append(heading.id);
    return ids;
}

} // namespace

int ReaderContents::baseLevel(const QList<Heading> &headings)
{
    if (headings.isEmpty())
        return 2;
    // The result is dereferenced directly, which is valid only because the empty list has already
    // returned.
    return std::min_element(headings.begin(), headings.end(), [](const Heading &a, const Heading &b) {
        return a.level < b.level;
    })->level;
}

int ReaderContents::depth(int level, int baseLevel)
{
    // With base level 2, levels 2, 3 and 5 give depths 0, 1 and 2; deeper levels share the last
    // step.
    return std::clamp(level - baseLevel, 0, 2);
}

QList<Heading> ReaderContents::filtered(const QList<Heading> &headings, const QString &query)
{
    if (query.isEmpty())
        return headings;
    QList<Heading> kept;
    for (const Heading &heading : headings) {
        if (heading.title.contains(query, Qt::CaseInsensitive))
            kept.append(heading);
    }
    return kept;
}

ReaderContents::ReaderContents(ReaderContentsState &state, bool isDrawer, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_isDrawer(isDrawer)
{
    setObjectName(u"articleContents"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Needs the column layout to be in place already, since it adds the header to layout().
    buildHeader();

    auto *dividerRow = new QWidget(this);
    auto *dividerLayout = new QHBoxLayout(dividerRow);
    dividerLayout->setContentsMargins(12, 0, 12, 0);
    dividerLayout->addWidget(new SeparatorLine(SeparatorLine::Direction::horizontal, dividerRow));
    column->addWidget(dividerRow);

    m_searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(10, 10, 10, 10);
    m_search = new QLineEdit(m_searchRow);
    m_search->setObjectName(u"desktop-contents-search"_s);
    m_search->setClearButtonEnabled(true);
    searchLayout->addWidget(m_search);
    // textEdited reports the reader's edits but not setText(), so text set from code does not come
    // back into setQuery.
    connect(m_search, &QLineEdit::textEdited, this, &ReaderContents::setQuery);
    m_searchRow->hide();
    column->addWidget(m_searchRow);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The rows take the width of the viewport, so long titles wrap and no horizontal scrolling is
    // needed.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(8, 8, 8, 8);
    m_rowsLayout->setSpacing(3);
    // This stretch keeps a short list at the top. It has to remain the last item, because
    // rebuildRows clears everything before it and inserts there.
    m_rowsLayout->addStretch(1);
    scroll->setWidget(m_rows);
    // setWidget() turns the filling on; the list's own tint shows through instead.
    m_rows->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // The pin button shows the new state only through this signal; its click just calls togglePin.
    connect(&m_state, &ReaderContentsState::changed, this, &ReaderContents::showHeader);
    // Comes last because it writes to the title, both buttons and the search field, which must all
    // exist by now.
    showHeader();
}

ReaderContents::~ReaderContents() = default;

void ReaderContents::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(2);

    m_title = new QLabel(header);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = TextStyles::font(TextStyle::subheadline);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_title->setAccessibleDescription(u"header"_s);
    row->addWidget(m_title, 1);

    m_pin = new QToolButton(header);
    m_pin->setObjectName(u"pinArticleContents"_s);
    m_pin->setAutoRaise(true);
    m_pin->setFixedSize(26, 28);
    m_pin->setIconSize(symbolSize);
    connect(m_pin, &QToolButton::clicked, &m_state, &ReaderContentsState::togglePin);
    row->addWidget(m_pin);

    m_hide = new QToolButton(header);
    m_hide->setObjectName(u"hideArticleContents"_s);
    m_hide->setAutoRaise(true);
    m_hide->setFixedSize(24, 28);
    m_hide->setIconSize(QSize(11, 11));
    connect(m_hide, &QToolButton::clicked, this, [this] {
        if (onClose)
            onClose();
    });
    row->addWidget(m_hide);

    static_cast<QVBoxLayout *>(layout())->addWidget(header);
}

void ReaderContents::showHeader()
{
    m_title->setText(m_copy["contents"_copy]);
    const bool pinned = m_state.isPinned();
    // The colour goes into the icon when it is made, so a change of pin or scheme needs a new
    // icon.
    const QColor pinColor = pinned ? ReadingColors::readerAccent(m_scheme) : secondary(palette());
    m_pin->setIcon(SymbolIcons::icon(pinned ? u"pin.fill"_s : u"pin"_s, pinColor, symbolSize));
    const QString pinLabel = m_copy[pinned ? "contentsUnpin"_copy : "contentsPin"_copy];
    m_pin->setToolTip(pinLabel);
    m_pin->setAccessibleName(pinLabel);
    m_hide->setIcon(SymbolIcons::icon(u"xmark"_s, secondary(palette()), QSize(11, 11)));
    m_hide->setToolTip(m_copy["contentsHide"_copy]);
    m_hide->setAccessibleName(m_copy["contentsHide"_copy]);
    m_search->setPlaceholderText(m_copy["search"_copy]);
}

void ReaderContents::setContents(
    const QList<Heading> &headings, bool hasChapters, const std::optional<QString> &selected, const Copy &copy)
{
    // Compared before m_headings is overwritten. Only ids matter here, so a retitled heading keeps
    // the reader's search text.
    const bool otherHeadings = idsOf(headings) != idsOf(m_headings);
    // m_shown lets the first call through even if its values equal the members' defaults;
    // otherwise the title and rows could stay unset. Later calls with equal values keep the
    // existing rows.
    if (m_shown && headings == m_headings && hasChapters == m_hasChapters && selected == m_selected && copy == m_copy)
        return;
    m_shown = true;
    m_headings = headings;
    m_hasChapters = hasChapters;
    m_selected = selected;
    m_copy = copy;
    if (otherHeadings) {
        m_query.clear();
        m_search->clear();
    }
    // Counts all headings, not the filtered ones, so the field does not vanish while a search
    // narrows the list. With 11 it is hidden, with 12 shown.
    m_searchRow->setVisible(m_headings.size() >= searchThreshold);
    showHeader();
    rebuildRows();
}

void ReaderContents::setScheme(ColorScheme scheme)
{
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    showHeader();
    // A row receives its accent in the constructor and has no setter for it, so new colours mean
    // new rows.
    rebuildRows();
}

void ReaderContents::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // When the change was typed, the texts already match and the field, with its cursor, is left
    // alone.
    if (m_search->text() != query)
        m_search->setText(query);
    rebuildRows();
}

void ReaderContents::rebuildRows()
{
    // Everything but the closing stretch goes; rows are cheap and the list is short. A
    // row may be the one whose click led here, so it is deleted once its signal is done.
    while (m_rowsLayout->count() > 1) {
        // takeAt() hands over the layout item but not the widget, which stays a child of m_rows.
        // The row is hidden at once so that it does not show among the new ones until the event
        // loop deletes it.
        QLayoutItem *item = m_rowsLayout->takeAt(0);
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const QColor accent = ReadingColors::readerAccent(m_scheme);
    // The next insertion position; counting up from 0 keeps the rows in order and ahead of the
    // stretch.
    int at = 0;
    auto add = [&](const QString &id, const QString &title, int depth) {
        // With no selection the optional is empty and equals no id, so no row is marked.
        auto *row = new ReaderContentsRow(id, title, depth, m_selected == id, accent, m_rows);
        connect(row, &ReaderContentsRow::clicked, this, [this, id] { choose(id); });
        m_rowsLayout->insertWidget(at++, row);
    };
    // The chapters row is not subject to the query and stays during a search.
    if (m_hasChapters)
        add(chaptersId, m_copy["chapters"_copy], 0);
    // Taken from the full list, so indents hold still during a search: with levels 2 and 3, a
    // match at level 3 keeps depth 1 even when it is the only row left.
    const int base = baseLevel(m_headings);
    for (const Heading &heading : filtered(m_headings, m_query))
        add(heading.id, heading.title, depth(heading.level, base));
}

void ReaderContents::choose(const QString &id)
{
    // The id must reach onJump first, since the state may close the list in response to the
    // choice.
    if (onJump)
        onJump(id);
    m_state.didChooseHeading();
}

void ReaderContents::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(0.025f);
    painter.fillRect(rect(), tint);
}

} // namespace nvl
