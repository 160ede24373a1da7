/*
 * Shows the sections, groups and links as one scrolled column whose widgets are made only as far
 * down as the reader needs them. setContent flattens the content into a plan, one entry for each
 * future widget, and buildAhead turns entries into widgets in order whenever the scroll position,
 * its range or the size changes. The plan points into m_content, so the two are replaced together.
 * m_built is the next entry to build and m_builtHeight the height reached, valid for
 * m_measuredWidth. A lead widget can stand above the column and scroll with it.
 */
#include "home/navigation/NavigationList.h"

#include "home/landing/LandingFonts.h"
#include "home/navigation/NavigationRow.h"
#include "home/navigation/NavigationTextLayout.h"
#include "platform/ui/PlainWidgets.h"
#include "platform/ui/SymbolIcons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QFont numberFont()
{
    return LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced);
}

QFont sectionTitleFont()
{
    return LandingFonts::font(22, QFont::DemiBold, LandingFonts::Design::standard, -0.4);
}

constexpr int headerSpacing = 12;
constexpr int sectionGap = 40;

} // namespace

// --- Section header --------------------------------------------------------------------

NavigationSectionHeader::NavigationSectionHeader(
    QString number, QString title, QString count, const NavigationColors &colors, QWidget *parent)
    : QWidget(parent)
    , m_number(std::move(number))
    , m_title(std::move(title))
    , m_count(std::move(count))
    , m_colors(colors)
{
    setObjectName(u"navigation-section-header"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The texts are painted rather than held by labels, so a screen reader gets them only through
    // this name.
    setAccessibleName(m_number + u' ' + m_title + u' ' + m_count);
}

// The width left between number and count. At 400 wide, with a number of 14 and a count of 21, it
// is 400 - 35 - 24 = 341. The floor of 40 keeps the layout width positive in a very narrow header.
// Measuring and painting both call this, so they wrap the title alike.
qreal NavigationSectionHeader::titleWidth(int width) const
{
    const qreal number = QFontMetricsF(numberFont()).horizontalAdvance(m_number);
    const qreal count = QFontMetricsF(numberFont()).horizontalAdvance(m_count);
    return std::max<qreal>(40, width - number - count - 2 * headerSpacing);
}

int NavigationSectionHeader::heightForWidth(int width) const
{
    const NavigationTextLayout title(m_title, sectionTitleFont(), titleWidth(width));
    return int(std::ceil(title.height())) + bottomPadding;
}

QSize NavigationSectionHeader::sizeHint() const
{
    const int width = std::max(this->width(), 400);
    return QSize(width, heightForWidth(width));
}

void NavigationSectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont numbers = numberFont();
    const QFontMetricsF metrics(numbers);
    const qreal numberWidth = metrics.horizontalAdvance(m_number);
    const NavigationTextLayout title(m_title, sectionTitleFont(), titleWidth(width()));
    // The three texts stand on the title's first baseline.
    const qreal baseline = title.firstBaseline();
    painter.setFont(numbers);
    painter.setPen(m_colors.accent);
    painter.drawText(QPointF(0, baseline), m_number);
    title.draw(painter, QPointF(numberWidth + headerSpacing, 0), m_colors.primary);
    // Set again because the painter has been through title.draw in between.
    painter.setFont(numbers);
    painter.setPen(m_colors.secondary);
    painter.drawText(QPointF(width() - metrics.horizontalAdvance(m_count), baseline), m_count);
    // The hairline takes the last pixel row, inside the bottomPadding that heightForWidth adds
    // below the title.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), NavigationColors::faded(m_colors.primary, 0.16));
}

// --- List --------------------------------------------------------------------------------

NavigationList::NavigationList(
    const NavigationColors &colors, OpenLink open, ShowMenu menu, Reset reset, QWidget *parent)
    : QScrollArea(parent)
    , m_colors(colors)
    , m_open(std::move(open))
    , m_menu(std::move(menu))
    , m_onReset(std::move(reset))
{
    setObjectName(u"navigation-resources"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The canvas follows the viewport's width, so texts wrap to it instead of running out
    // sideways, where no scroll bar would reach them.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    // The column is at most maximumWidth wide and stands in the middle of the list, under
    // the lead when there is one.
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    m_canvas = new QVBoxLayout(canvas);
    m_canvas->setContentsMargins(0, 0, 0, 0);
    m_canvas->setSpacing(0);
    m_column = new QWidget(canvas);
    m_column->setObjectName(u"navigation-column"_s);
    m_column->setMaximumWidth(maximumWidth);
    auto *centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->setSpacing(0);
    m_canvas->addLayout(centred, 1);
    centred->addStretch(0);
    // With the only stretch factor in the row, the column takes the full width until it reaches
    // its maximum; the springs then share the rest equally.
    centred->addWidget(m_column, 1);
    centred->addStretch(0);
    m_layout = new QVBoxLayout(m_column);
    m_layout->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    m_layout->setSpacing(0);
    m_heading = buildHeading();
    m_layout->addWidget(m_heading);
    // This stretch stays the layout's last item: the empty view and the built items are inserted
    // just before it, at count() - 1. It takes up spare height, so a short list keeps its rows
    // together at the top.
    m_layout->addStretch(1);
    setWidget(canvas);

    // Scrolling down asks for more rows, and so does a range that has changed after a layout. Both
    // may fire often; buildAhead does nothing once enough is built.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &NavigationList::buildAhead);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &NavigationList::buildAhead);
}

QWidget *NavigationList::buildHeading()
{
    auto *heading = new QWidget(m_column);
    heading->setObjectName(u"navigation-list-heading"_s);
    heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 24);
    m_headingTitle = plainLabel(LandingFonts::font(12, QFont::DemiBold), heading);
    m_headingTitle->setObjectName(u"navigation-list-title"_s);
    m_headingCount = plainLabel(LandingFonts::font(11, QFont::Normal, LandingFonts::Design::monospaced), heading);
    m_headingCount->setObjectName(u"navigation-list-count"_s);
    row->addWidget(m_headingTitle, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_headingCount, 0, Qt::AlignVCenter);
    return heading;
}

void NavigationList::setContent(Content content)
{
    // Has to come before m_content is replaced, because the old plan points into the old content.
    clearItems();
    m_content = std::move(content);
    m_headingTitle->setText(m_content.headingTitle);
    m_headingCount->setText(m_content.headingCount);
    if (m_content.sections.isEmpty()) {
        m_empty = buildEmptyView();
        m_layout->insertWidget(m_layout->count() - 1, m_empty);
        m_empty->show();
    }
    // Without sections the plan stays empty, and buildAhead adds nothing below the empty view.
    plan();
    applyColors();
    m_measuredWidth = columnWidth();
    // The count starts again with what stands above the first item. Both heights depend on texts,
    // so this follows the filling of the heading and the empty view.
    m_builtHeight = heightOf(m_heading) + (m_empty ? heightOf(m_empty) : 0);
    // Back to the column's top, unless the reader is above it, with the lead in view.
    const int top = m_lead ? m_lead->height() : 0;
    // With a lead 180 high, a position of 900 goes to 180, the column's top, while 60 stays 60.
    // Without a lead the list goes to 0.
    verticalScrollBar()->setValue(std::min(verticalScrollBar()->value(), top));
    // Called directly, since the scroll bar sends no signal when its value and range stay the
    // same.
    buildAhead();
}

// The canvas becomes the lead's parent, and a lead that gets replaced is deleted. Null just
// removes the present one. Setting the same lead again must return early, or it would be scheduled
// for deletion while still in use. To keep a lead alive, fetch it with takeLead first.
void NavigationList::setLead(QWidget *lead)
{
    if (lead == m_lead)
        return;
    if (QWidget *old = takeLead())
        old->deleteLater();
    m_lead = lead;
    if (!m_lead)
        return;
    // Read after takeLead, which has already taken the old lead's height off. Replacing a lead of
    // 180 by one of 200 at position 480 goes through 300 to 500.
    const int scrolled = verticalScrollBar()->value();
    m_canvas->insertWidget(0, m_lead);
    m_lead->show();
    if (scrolled > 0) {
        // The rows in view stay where they are; the lead waits above them. A list at its top
        // shows the lead.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        verticalScrollBar()->setValue(scrolled + m_lead->height());
    }
}

// Hands the lead to the caller without deleting it, or null if there is none. It remains a child
// of the canvas until the caller gives it another parent.
QWidget *NavigationList::takeLead()
{
    QWidget *lead = std::exchange(m_lead, nullptr);
    if (lead) {
        // The rows stay where the reader sees them.
        const int scrolled = std::max(0, verticalScrollBar()->value() - lead->height());
        m_canvas->removeWidget(lead);
        verticalScrollBar()->setValue(scrolled);
    }
    return lead;
}

// Drops the items, the empty view and the plan, but keeps the heading and the lead. m_builtHeight
// is left stale here; setContent works it out again before the next buildAhead.
void NavigationList::clearItems()
{
    for (QWidget *item : std::as_const(m_items))
        retire(item);
    m_items.clear();
    retire(m_empty);
    m_empty = nullptr;
    // The button is a child of the empty view and goes with it.
    m_resetButton = nullptr;
    m_plan.clear();
    m_plannedLinks = 0;
    m_built = 0;
}

// Lists the future widgets in reading order. A section "A" with a group "A" of 2 links and a group
// "B" of 3 gives a header, 2 links, a heading, 3 links and a gap: 8 entries and 5 planned links.
void NavigationList::plan()
{
    // The entries keep the addresses of these elements, so m_content must not change while a plan
    // exists. Reading through a const reference also keeps the loops from detaching the shared
    // lists.
    const QList<DesktopNavigationSection> &sections = m_content.sections;
    for (qsizetype index = 0; index < sections.size(); ++index) {
        const DesktopNavigationSection &section = sections.at(index);
        m_plan.append({Item::Kind::sectionHeader, int(index), &section, nullptr, nullptr});
        for (const DesktopNavigationGroup &group : section.groups) {
            // A group named like its section needs no heading of its own.
            if (group.title != section.title)
                m_plan.append({Item::Kind::groupHeading, int(index), &section, &group, nullptr});
            for (const DesktopNavigationLink &link : group.links)
                m_plan.append({Item::Kind::link, int(index), &section, &group, &link});
            m_plannedLinks += group.links.size();
        }
        m_plan.append({Item::Kind::gap, int(index), &section, nullptr, nullptr});
    }
}

// Takes its texts from m_content, so the new content must be in place. The symbol gets its picture
// from applyColors, which finds the labels by the object names given here.
QWidget *NavigationList::buildEmptyView()
{
    auto *empty = new QWidget(m_column);
    empty->setObjectName(u"navigation-empty"_s);
    empty->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(empty);
    column->setContentsMargins(0, 50, 0, 50);
    column->setSpacing(10);
    auto *symbol = new QLabel(empty);
    symbol->setObjectName(u"navigation-empty-symbol"_s);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setFixedHeight(40);
    auto *title = plainLabel(LandingFonts::font(20, QFont::DemiBold), empty);
    title->setObjectName(u"navigation-empty-title"_s);
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    title->setText(m_content.emptyTitle);
    auto *hint = plainLabel(LandingFonts::font(13), empty);
    hint->setObjectName(u"navigation-empty-hint"_s);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setText(m_content.emptyHint);
    m_resetButton = new QPushButton(QString(m_content.resetText).replace(u'&', u"&&"_s), empty);
    m_resetButton->setObjectName(u"navigation-reset-search"_s);
    m_resetButton->setCursor(Qt::PointingHandCursor);
    connect(m_resetButton, &QPushButton::clicked, this, [this] {
        if (m_onReset)
            m_onReset();
    });
    column->addWidget(symbol);
    column->addWidget(title);
    column->addWidget(hint);
    column->addSpacing(6);
    column->addWidget(m_resetButton, 0, Qt::AlignHCenter);
    return empty;
}

void NavigationList::applyColors()
{
    setForeground(m_headingTitle, m_colors.primary);
    setForeground(m_headingCount, m_colors.secondary);
    if (m_empty) {
        setForeground(m_empty->findChild<QLabel *>(u"navigation-empty-title"_s), m_colors.primary);
        setForeground(m_empty->findChild<QLabel *>(u"navigation-empty-hint"_s), m_colors.secondary);
        m_empty->findChild<QLabel *>(u"navigation-empty-symbol"_s)
            ->setPixmap(
                SymbolIcons::pixmap(u"magnifyingglass"_s, m_colors.secondary, QSize(36, 36), devicePixelRatioF()));
        QPalette button = m_resetButton->palette();
        button.setColor(QPalette::ButtonText, m_colors.accent);
        m_resetButton->setPalette(button);
    }
    // A group heading carries its colour in its label, which has to be set anew; the other items
    // are only asked to repaint.
    for (QWidget *item : std::as_const(m_items)) {
        if (item->objectName() == u"navigation-group-heading"_s)
            setForeground(item->findChild<QLabel *>(), m_colors.secondary);
        item->update();
    }
}

// The width for the column's contents, inside its side padding and never below 1. From
// maximumWidth on, a wider viewport gives the same result, so nothing needs measuring again.
int NavigationList::columnWidth() const
{
    return std::max(1, std::min(viewport()->width(), maximumWidth) - 2 * horizontalPadding);
}

// The height a widget will need at the present width, known before any layout has placed it. That
// lets buildAhead count an item right after making it.
int NavigationList::heightOf(QWidget *widget) const
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(columnWidth()) : widget->sizeHint().height();
}

void NavigationList::buildAhead()
{
    // What is in view and two screens below it.
    const int wanted = verticalScrollBar()->value() + 3 * std::max(viewport()->height(), 1) + verticalPadding;
    while (m_built < m_plan.size() && m_builtHeight < wanted) {
        buildItem(m_plan.at(m_built));
        ++m_built;
        // Relies on buildItem appending exactly one widget for each entry, so the last item is the
        // one just made. Items stay when the reader scrolls back up.
        m_builtHeight += heightOf(m_items.constLast());
    }
}

void NavigationList::buildItem(const Item &item)
{
    QWidget *widget = nullptr;
    switch (item.kind) {
    case Item::Kind::sectionHeader:
        // The number is the section's place in the present content, counted from 1 with two
        // digits: index 0 shows "01" and index 11 shows "12".
        widget = new NavigationSectionHeader(QString::asprintf("%02d", item.sectionIndex + 1), item.section->title,
            QLocale().toString(qlonglong(item.section->linkCount())), m_colors, m_column);
        break;
    case Item::Kind::groupHeading: {
        // The label measures its text only; the space around it is its holder's.
        auto *holder = new QWidget(m_column);
        holder->setObjectName(u"navigation-group-heading"_s);
        auto *margins = new QVBoxLayout(holder);
        margins->setContentsMargins(0, 24, 0, 6);
        QLabel *label = plainLabel(LandingFonts::font(12, QFont::DemiBold), holder);
        label->setWordWrap(true);
        label->setText(item.group->title);
        // applyColors ran before this label existed, so it gets its colour here.
        setForeground(label, m_colors.secondary);
        margins->addWidget(label);
        widget = holder;
        break;
    }
    case Item::Kind::link: {
        auto *row = new NavigationRow(*item.link, m_colors, m_column);
        connect(row, &QAbstractButton::clicked, this, [this, row] {
            if (m_open)
                m_open(row->link());
        });
        connect(row, &QWidget::customContextMenuRequested, this, [this, row](const QPoint &position) {
            // The request gives the position within the row; the menu callback receives it in
            // screen coordinates.
            if (m_menu)
                m_menu(row->link(), row->mapToGlobal(position));
        });
        widget = row;
        break;
    }
    case Item::Kind::gap:
        // The gap is a widget of its own, so its height is counted like that of the other items.
        // One follows the last section too.
        widget = new QWidget(m_column);
        widget->setObjectName(u"navigation-section-end"_s);
        widget->setFixedHeight(sectionGap);
        break;
    }
    m_layout->insertWidget(m_layout->count() - 1, widget);
    // Layouts give a hidden widget no room, and a child made under a visible parent is hidden
    // until shown.
    widget->show();
    m_items.append(widget);
}

// Finds only the rows built so far, in reading order; links further down the plan are missing
// until the reader scrolls near them. The same holds for sectionHeaders and groupHeadings.
QList<NavigationRow *> NavigationList::rows() const
{
    QList<NavigationRow *> found;
    for (QWidget *item : m_items) {
        if (auto *row = qobject_cast<NavigationRow *>(item))
            found.append(row);
    }
    return found;
}

QList<NavigationSectionHeader *> NavigationList::sectionHeaders() const
{
    QList<NavigationSectionHeader *> found;
    for (QWidget *item : m_items) {
        if (auto *header = qobject_cast<NavigationSectionHeader *>(item))
            found.append(header);
    }
    return found;
}

QStringList NavigationList::groupHeadings() const
{
    QStringList found;
    for (QWidget *item : m_items) {
        if (item->objectName() == u"navigation-group-heading"_s)
            found.append(item->findChild<QLabel *>()->text());
    }
    return found;
}

void NavigationList::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // Another width wraps the texts anew, so all built heights are summed again. A change of
    // height alone leaves them valid.
    if (columnWidth() != m_measuredWidth) {
        m_measuredWidth = columnWidth();
        m_builtHeight = heightOf(m_heading) + (m_empty ? heightOf(m_empty) : 0);
        for (QWidget *item : std::as_const(m_items))
            m_builtHeight += heightOf(item);
    }
    // Needed in either case, since a taller viewport wants more rows even at the same width.
    buildAhead();
}

} // namespace nvl
