/*
 * Shows one part of a report in a scrolling sheet: a header, then a body chosen once, in the
 * constructor. The sheet keeps its own report and builds its rows from it; afterwards only the
 * comparison's value labels are rewritten, by showComparisonValues(), which finds them by object
 * name. The month list works differently: measure() works out the position and height of every
 * month from a few sample blocks, and fill() then keeps real blocks only near the visible part,
 * creating and deleting them as the sheet scrolls. measure() therefore has to run before fill().
 */
#include "dashboard/pages/DashboardDetailSheet.h"

#include "dashboard/charts/DashboardICU.h"
#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardPalette.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardTexts.h"
#include "platform/ui/SeparatorLine.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;
namespace texts = DashboardTexts::detailSheets;

// Used between the sheet's parts, inside a month block and between month blocks. measure() counts
// on it for the positions.
constexpr int spacing = 16;

// The dot before a website's name.
class SiteDot final : public QWidget
{
public:
    SiteDot(QColor colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
        setFixedSize(7, 7);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colour);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_colour;
};

// The comparison sheet's metric picker. Its list is a window of its own, which the
// combo box gives the program's menu palette each time it makes it up: it takes the
// dashboard's palette just before it opens.
class DashboardPicker final : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override
    {
        // The popup's window and the list inside it are separate widgets, so both are given the
        // palette.
        useDashboardPalette(view()->window());
        useDashboardPalette(view());
        QComboBox::showPopup();
    }
};

QWidget *makeDivider(QWidget *parent)
{
    auto *line = new SeparatorLine(SeparatorLine::Direction::horizontal, parent);
    line->setFixedHeight(1);
    return line;
}

QLabel *paragraph(const QString &text, QWidget *parent)
{
    QLabel *label = dashboardLabel(text, dashboardFont(TextStyle::body, QFont::Normal), theme::ink, parent);
    label->setWordWrap(true);
    return label;
}

// The layout comes back without an owner: the caller has to set it on a widget or add it to
// another layout.
QHBoxLayout *row()
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

} // namespace

// --- Sheet ---------------------------------------------------------------------------------------

const QStringList &DashboardDetailSheet::comparisonTags()
{
    // The order is shared with the picker's options in addComparison(), where an index stands for
    // the same metric in both lists. The first tag is also what an unknown tag falls back to.
    static const QStringList tags {
        u"engagementRate"_s, u"sessions"_s, u"views"_s, u"engagedSessions"_s, u"averageEngagementSeconds"_s};
    return tags;
}

// The kind of detail is fixed for the life of the sheet. `comparison` may be a tag the sheet does
// not know; picker and values then both show the first metric.
DashboardDetailSheet::DashboardDetailSheet(DashboardDetail detail, DesktopDashboardReport report,
    DesktopDashboardLanguage language, const QString &comparison, QWidget *parent)
    : QScrollArea(parent)
    , m_detail(detail)
    , m_report(std::move(report))
    , m_language(language)
    , m_comparison(comparison)
{
    setObjectName(u"dashboard-detail-"_s + raw(detail));
    setAccessibleName(title(detail, language));
    setFrameShape(QFrame::NoFrame);
    // With the bar always there, content that grows past the sheet does not change the viewport's
    // width, so nothing has to wrap again because of it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content follow the viewport's width, so long texts wrap; there is no horizontal bar
    // to reach anything wider.
    setWidgetResizable(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, theme::background);
    colours.setColor(QPalette::Base, theme::background);
    colours.setColor(QPalette::WindowText, theme::ink);
    colours.setColor(QPalette::Text, theme::ink);
    setPalette(colours);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);
    // The bar stays in view, so it wears the sheet's colours rather than the window's.
    QPalette bar = colours;
    // Each colour group is set alike, so the bar looks the same whether or not the sheet is
    // active.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        bar.setColor(group, QPalette::Button, theme::raised);
        bar.setColor(group, QPalette::Light, theme::line);
        bar.setColor(group, QPalette::Midlight, theme::line);
        bar.setColor(group, QPalette::Mid, theme::line);
        bar.setColor(group, QPalette::Dark, theme::background);
        bar.setColor(group, QPalette::Shadow, theme::background);
        bar.setColor(group, QPalette::ButtonText, theme::muted);
    }
    verticalScrollBar()->setPalette(bar);

    m_stack = new QWidget;
    m_stack->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(m_stack);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(spacing);
    // The add functions append to the layout of m_stack, so that layout has to exist by now, and
    // the order of the calls is the order on screen.
    addHeader();
    switch (detail) {
    case DashboardDetail::methodology:
        addMethodology();
        break;
    case DashboardDetail::monthly:
        addMonthly();
        break;
    case DashboardDetail::comparison:
        addComparison();
        break;
    case DashboardDetail::sections:
        addSections();
        break;
    }
    // Takes up the spare height, so that a short sheet keeps its parts together at the top.
    layout->addStretch(1);
    // Comes last because QScrollArea expects the widget to have its layout already. From here on
    // the scroll area owns m_stack.
    setWidget(m_stack);
}

// The heading takes the spare width and wraps within it, which keeps the button at the trailing
// edge.
void DashboardDetailSheet::addHeader()
{
    auto *header = new QWidget(m_stack);
    header->setObjectName(u"dashboard-detail-header"_s);
    QHBoxLayout *layout = row();
    header->setLayout(layout);
    QLabel *heading = dashboardLabel(
        title(m_detail, m_language), dashboardFont(TextStyle::title2, QFont::Bold), theme::ink, header);
    heading->setObjectName(u"dashboard-detail-title"_s);
    heading->setWordWrap(true);
    setDashboardAccessibleKind(heading, DashboardAccessibleKind::heading);
    layout->addWidget(heading, 1, Qt::AlignVCenter);
    const QString close = text(m_language, DashboardTexts::close);
    auto *button = new DashboardHudButton(u"xmark"_s, close, u"dashboard-detail-close"_s, header);
    // The sheet does not close itself: it only reports the click and leaves the closing to whoever
    // listens.
    connect(button, &QAbstractButton::clicked, this, &DashboardDetailSheet::closeRequested);
    layout->addWidget(button, 0, Qt::AlignVCenter);
    m_stack->layout()->addWidget(header);
}

void DashboardDetailSheet::addMethodology()
{
    for (const DashboardText &pair :
        {texts::methodology1, texts::methodology2, texts::methodology3, texts::methodology4})
        m_stack->layout()->addWidget(paragraph(text(m_language, pair), m_stack));
}

// The explanation is always shown. Without months a placeholder follows, and m_months is not set
// here.
void DashboardDetailSheet::addMonthly()
{
    m_stack->layout()->addWidget(paragraph(text(m_language, texts::monthlyParagraph), m_stack));
    if (m_report.months.isEmpty()) {
        m_stack->layout()->addWidget(dashboardEmpty(m_language, m_stack));
        return;
    }
    // The list is given the sheet as its scroller, since it needs the viewport and the scroll bar
    // to know which months are near.
    m_months = new DashboardMonthList(m_report.months, m_language, this, m_stack);
    m_stack->layout()->addWidget(m_months);
}

// Builds the picker and one row per website with an empty value label; the last call fills the
// labels in, and each later choice does the same.
void DashboardDetailSheet::addComparison()
{
    auto *pickerRow = new QWidget(m_stack);
    QHBoxLayout *layout = row();
    pickerRow->setLayout(layout);
    const QString label = text(m_language, texts::metric);
    layout->addWidget(dashboardLabel(label, dashboardFont(TextStyle::body, QFont::Normal), theme::ink, pickerRow));
    m_picker = new DashboardPicker(pickerRow);
    m_picker->setObjectName(u"dashboard-detail-metric"_s);
    m_picker->setAccessibleName(label);
    m_picker->setFont(dashboardFont(TextStyle::body, QFont::Normal));
    m_picker->setMinimumHeight(32);
    QPalette tint = m_picker->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        tint.setColor(group, QPalette::ButtonText, theme::cyan);
        tint.setColor(group, QPalette::Text, theme::cyan);
        tint.setColor(group, QPalette::Highlight, theme::cyan);
        tint.setColor(group, QPalette::HighlightedText, theme::background);
        tint.setColor(group, QPalette::Button, theme::surface);
        tint.setColor(group, QPalette::Base, theme::surface);
        tint.setColor(group, QPalette::Window, theme::surface);
    }
    m_picker->setPalette(tint);
    // Has to stay in the order of comparisonTags() and be just as long: the loop below pairs the
    // two by index, and a mismatch would put one metric's name over another's figures.
    const DashboardText options[] {texts::engagementRate, DashboardTexts::sessions, DashboardTexts::pageviews,
        DashboardTexts::engagedSessions, DashboardTexts::averageEngagement};
    for (qsizetype index = 0; index < comparisonTags().size(); ++index)
        m_picker->addItem(text(m_language, options[index]), comparisonTags()[index]);
    // An unknown tag gives an index of -1, which is raised to 0, the first metric. This is done
    // before the signal is connected, so setting up the picker does not announce a choice.
    m_picker->setCurrentIndex(std::max<qsizetype>(0, comparisonTags().indexOf(m_comparison)));
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when nothing is selected, and at() must not be asked for that.
        if (index < 0)
            return;
        // Stored first, because showComparisonValues() reads the metric from this member.
        m_comparison = comparisonTags().at(index);
        showComparisonValues();
        Q_EMIT comparisonChosen(m_comparison);
    });
    layout->addWidget(m_picker);
    layout->addStretch(1);
    m_stack->layout()->addWidget(pickerRow);

    for (const DesktopDashboardSnapshot::Site &site : std::as_const(m_report.sites)) {
        auto *line = new QWidget(m_stack);
        // The name is the key by which showComparisonValues() finds the row again, so both places
        // have to build it the same way.
        line->setObjectName(u"dashboard-detail-row-"_s + site.id);
        QHBoxLayout *rowLayout = row();
        line->setLayout(rowLayout);
        rowLayout->addWidget(new SiteDot(dashboardSiteColor(site.id), line), 0, Qt::AlignVCenter);
        QLabel *name = dashboardLabel(
            dashboardSiteName(site.id, m_language), dashboardFont(TextStyle::body, QFont::Normal), theme::ink, line);
        name->setObjectName(u"dashboard-detail-row-name"_s);
        rowLayout->addWidget(name, 0, Qt::AlignVCenter);
        rowLayout->addStretch(1);
        // Noto Sans draws its digits at one width already.
        QLabel *value = dashboardLabel({}, dashboardFont(TextStyle::body, QFont::Bold), theme::ink, line);
        value->setObjectName(u"dashboard-detail-row-value"_s);
        rowLayout->addWidget(value, 0, Qt::AlignVCenter);
        m_stack->layout()->addWidget(line);
        m_stack->layout()->addWidget(makeDivider(m_stack));
    }
    showComparisonValues();
}

// For a choice made elsewhere. A sheet without a picker only remembers the tag.
void DashboardDetailSheet::setComparison(const QString &tag)
{
    m_comparison = tag;
    if (!m_picker)
        return;
    // With the picker's signals blocked its handler does not run, so the change is not sent back
    // as comparisonChosen; that is also why the values are refreshed by hand below.
    const QSignalBlocker quiet(m_picker);
    m_picker->setCurrentIndex(std::max<qsizetype>(0, comparisonTags().indexOf(tag)));
    showComparisonValues();
}

void DashboardDetailSheet::showComparisonValues()
{
    // The same fallback as the picker's, so name and figures agree. m_comparison itself keeps the
    // unknown tag.
    const QString shown = comparisonTags().contains(m_comparison) ? m_comparison : comparisonTags().first();
    for (const DesktopDashboardSnapshot::Site &site : std::as_const(m_report.sites)) {
        // The rows are direct children of m_stack, so the search need not go deeper.
        auto *line = m_stack->findChild<QWidget *>(u"dashboard-detail-row-"_s + site.id, Qt::FindDirectChildrenOnly);
        if (!line)
            continue;
        const DesktopDashboardSnapshot::Metrics &metrics = site.metrics;
        QString value;
        // The last branch serves the engagement rate. A tag added to comparisonTags() needs a
        // branch of its own here, or its rows would show that rate.
        if (shown == u"sessions")
            value = DashboardICU::number(metrics.sessions, m_language);
        else if (shown == u"views")
            value = DashboardICU::number(metrics.views, m_language);
        else if (shown == u"engagedSessions")
            value = DashboardICU::number(metrics.engagedSessions, m_language);
        else if (shown == u"averageEngagementSeconds")
            value = DashboardICU::decimal(
                metrics.averageEngagementSeconds, text(m_language, DashboardTexts::seconds), m_language);
        else
            value = DashboardICU::percentage(metrics.engagementRate, m_language);
        // Used without a check, because addComparison() makes each row together with its value
        // label.
        line->findChild<QLabel *>(u"dashboard-detail-row-value"_s)->setText(value);
    }
}

// Lists the report's sections in their order, including those without a views figure, which
// number() is given as they are. The names take the spare width, so the figures line up at the
// trailing edge. With no sections, nothing follows the header.
void DashboardDetailSheet::addSections()
{
    for (const DesktopDashboardReport::ContentSection &section : std::as_const(m_report.sections)) {
        auto *line = new QWidget(m_stack);
        line->setObjectName(u"dashboard-detail-row-"_s + section.identity());
        QHBoxLayout *rowLayout = row();
        line->setLayout(rowLayout);
        auto *names = new QVBoxLayout;
        names->setSpacing(4);
        QLabel *name = dashboardLabel(dashboardSectionName(section.section, section.title, m_language),
            dashboardFont(TextStyle::headline, QFont::DemiBold), theme::ink, line);
        name->setObjectName(u"dashboard-detail-row-name"_s);
        name->setWordWrap(true);
        names->addWidget(name);
        QLabel *site = dashboardLabel(
            dashboardSiteName(section.siteID, m_language), dashboardFont(12, QFont::Normal), theme::muted, line);
        site->setObjectName(u"dashboard-detail-row-site"_s);
        names->addWidget(site);
        rowLayout->addLayout(names, 1);
        QLabel *views = dashboardLabel(DashboardICU::number(section.views, m_language),
            dashboardFont(TextStyle::body, QFont::Normal), theme::ink, line);
        views->setObjectName(u"dashboard-detail-row-value"_s);
        rowLayout->addWidget(views, 0, Qt::AlignVCenter);
        m_stack->layout()->addWidget(line);
        m_stack->layout()->addWidget(makeDivider(m_stack));
    }
}

// --- Months --------------------------------------------------------------------------------------

DashboardMonthList::DashboardMonthList(QList<DesktopDashboardReport::Month> months, DesktopDashboardLanguage language,
    QScrollArea *scroller, QWidget *parent)
    : QWidget(parent)
    , m_months(std::move(months))
    , m_language(language)
    , m_scroller(scroller)
    , m_blocks(m_months.size(), nullptr)
{
    // m_blocks has one slot per month from the start, each null until fill() builds that month.
    setObjectName(u"dashboard-detail-months"_s);
    // With a fixed vertical policy the layout gives the list just the height of its size hint, so
    // the scroll range covers every month, built or not.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Only measures: the list is not inside the scroll area yet, so the first blocks are built by
    // the first resize.
    measure();
    connect(m_scroller->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
}

// Sorts months by the two things taken to change a block's height, as a number from 0 to 3. A
// month with `through` set and a coverage of 20 out of 30 gives 1 + 2 = 3. Anything else that made
// blocks differ in height would have to be counted here, as one height serves a whole kind.
int DashboardMonthList::kind(int index) const
{
    const DesktopDashboardReport::Month &month = m_months.at(index);
    return (month.through ? 1 : 0) + (month.coverage < month.expected ? 2 : 0);
}

void DashboardMonthList::measure()
{
    // One block of each kind that occurs, measured at the list's width and thrown away.
    const int width = this->width() > 0 ? this->width() : 640;
    // Remembered so that resizeEvent() can tell whether these heights still hold.
    m_measuredWidth = width;
    m_kindHeights = {};
    // A height of 0 means not measured yet, so only the first month of each kind is built: four
    // samples at the most, however long the list.
    for (int index = 0; index < count(); ++index) {
        int &height = m_kindHeights[kind(index)];
        if (height > 0)
            continue;
        QWidget *sample = makeBlock(index);
        // Where text can wrap, the height depends on the width, and the plain size hint would be
        // wrong for a narrow list.
        height = sample->hasHeightForWidth() ? sample->heightForWidth(width) : sample->sizeHint().height();
        height = std::max(height, sample->minimumSizeHint().height());
        // Deleted at once, or it would stay behind as a child of the list beside the real blocks.
        delete sample;
    }
    // With block heights of 100 and 120 the tops are 0 and 116 and y ends at 252; taking off the
    // last gap leaves a height of 236. An empty list would come to -16 and is held at 0.
    m_tops.resize(count());
    int y = 0;
    for (int index = 0; index < count(); ++index) {
        m_tops[index] = y;
        y += m_kindHeights[kind(index)] + spacing;
    }
    m_height = std::max(0, y - spacing);
}

QSize DashboardMonthList::sizeHint() const
{
    return {10, m_height};
}

// Null means either that the index is out of range or that the month is not built at the moment.
// The pointer should not be kept, since the next scroll may delete the block.
QWidget *DashboardMonthList::block(int index) const
{
    return index >= 0 && index < count() ? m_blocks.at(index) : nullptr;
}

int DashboardMonthList::builtCount() const
{
    return int(std::count_if(m_blocks.begin(), m_blocks.end(), [](QWidget *each) { return each != nullptr; }));
}

// Serves both for measuring and for showing, so samples and real blocks have the same structure.
// The block is returned hidden and unplaced; fill() sets its geometry and shows it.
QWidget *DashboardMonthList::makeBlock(int index)
{
    const DesktopDashboardReport::Month &month = m_months.at(index);
    auto *block = new QWidget(this);
    block->setObjectName(u"dashboard-detail-month-"_s + month.identity());
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(dashboardMonthRow(month.month, month.metrics.sessions, month.metrics.views,
        month.metrics.activeUsers, month.coverage, month.expected, month.through, m_language, block));
    QHBoxLayout *figures = row();
    // Replaces the gap of 8 that row() sets.
    figures->setSpacing(18);
    const DesktopDashboardSnapshot::Metrics &metrics = month.metrics;
    figures->addWidget(dashboardInlineMetric(text(m_language, DashboardTexts::engagedSessions),
        DashboardICU::number(metrics.engagedSessions, m_language), block));
    figures->addWidget(dashboardInlineMetric(
        text(m_language, texts::engagementRate), DashboardICU::percentage(metrics.engagementRate, m_language), block));
    figures->addWidget(dashboardInlineMetric(
        text(m_language, DashboardTexts::totalEvents), DashboardICU::number(metrics.events, m_language), block));
    figures->addStretch(1);
    layout->addLayout(figures);
    QLabel *average = dashboardLabel(text(m_language, DashboardTexts::averageEngagement) + u' '
            + DashboardICU::decimal(
                metrics.averageEngagementSeconds, text(m_language, DashboardTexts::seconds), m_language),
        dashboardFont(13, QFont::Normal), theme::muted, block);
    average->setObjectName(u"dashboard-month-average"_s);
    layout->addWidget(average);
    layout->addWidget(makeDivider(block));
    return block;
}

void DashboardMonthList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A change of height alone leaves the measurements valid, so it skips this part.
    if (width() != m_measuredWidth) {
        // A wrapped line would change a block's height: measure again at the new width.
        const int before = m_height;
        measure();
        // Tells the surrounding layout that the size hint has changed; otherwise the list would
        // keep its old height.
        if (m_height != before)
            updateGeometry();
    }
    // Blocks that are already built are moved to their new places here; fill() places only those
    // it creates.
    for (int index = 0; index < count(); ++index) {
        if (QWidget *each = m_blocks.at(index))
            each->setGeometry(0, m_tops.at(index), width(), m_kindHeights[kind(index)]);
    }
    fill();
}

// Brings the built blocks in line with the scroll position. It runs on each scroll step and each
// resize, and touches only blocks that enter or leave the range.
void DashboardMonthList::fill()
{
    if (count() == 0 || width() <= 0)
        return;
    // The visible part of the list, and a screen above and below it.
    QWidget *viewport = m_scroller->viewport();
    // The top of the viewport in the list's own coordinates. With the viewport 500 high and its
    // top at 1000, blocks are wanted from 500 to 2000.
    const int visibleTop = mapFrom(viewport, QPoint(0, 0)).y();
    const int from = visibleTop - viewport->height();
    const int to = visibleTop + 2 * viewport->height();
    // The first block that ends below `from`.
    const auto first = std::upper_bound(m_tops.begin(), m_tops.end(), from) - m_tops.begin();
    // upper_bound finds the first top beyond `from`, and the block before it may still reach into
    // the range. With tops of 0, 116 and 232 and `from` at 150 it finds index 2, so building
    // starts at 1. Near the top of the list `from` is negative and the result is held at 0.
    const int start = std::max(0, int(first) - 1);
    // `end` is one past the last wanted block. The tops rise from block to block, so the walk can
    // stop at the first one outside the range.
    int end = start;
    while (end < count() && m_tops.at(end) < to)
        ++end;
    for (int index = 0; index < count(); ++index) {
        // A reference to the slot, so that building and deleting below are recorded in m_blocks.
        QWidget *&each = m_blocks[index];
        const bool wanted = index >= start && index < end;
        if (wanted && !each) {
            each = makeBlock(index);
            each->setGeometry(0, m_tops.at(index), width(), m_kindHeights[kind(index)]);
            // A child added to a parent that is already visible stays hidden until it is shown.
            each->show();
        } else if (!wanted && each) {
            delete each;
            // Without this, block() would hand out a deleted widget and the month would not be
            // built again on the way back.
            each = nullptr;
        }
    }
}

} // namespace nvl
