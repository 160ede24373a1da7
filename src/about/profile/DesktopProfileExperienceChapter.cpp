/*
 * Joins the scrolling rows of the profile's journeys to a pinned visual that shows which one is
 * being read. The panel reports the rows' frames to metricsChanged(), which derives a selected
 * index and a fractional progress from them; a click in the selector takes the other way, through
 * jump(), which sets both and then scrolls. Both ways meet in select() and setProgress(), and
 * showProgress() decides which of the two values the diagram gets. The visual must exist before
 * the first row, because building that row calls select(), which writes to the selector and the
 * caption unchecked.
 */
#include "about/profile/DesktopProfileExperienceChapter.h"

#include "about/profile/DesktopProfileChapterKit.h"
#include "about/profile/DesktopProfileChapterSelector.h"
#include "about/profile/DesktopProfileJourneyDiagram.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "platform/ui/AccessibleHeading.h"
#include "platform/ui/ReduceMotion.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace Kit = DesktopProfileChapterKit;
namespace Geometry = DesktopProfileScrollGeometry;

namespace {

// The selected row's title gives up its numbered name for a shared one, so a lookup by that name
// finds the current title. With 1 selected out of three, the names end in "title-0", "current" and
// "title-2".
QString titleName(int index, int selected)
{
    return index == selected ? u"about-experience-current"_s : u"about-experience-title-"_s + QString::number(index);
}

// A label that lays out, names and holds its text, while the caption's titles paint it.
class SilentLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override { }
};

// The caption's titles, each laid over the others at the stack's top, so that the largest
// sets its size; only the selected one shows. The stack places them itself rather than
// through a layout: showing another title then measures nothing again, where a layout
// would lay out and shape every title anew. It paints the paper and the shown title just
// as its label would, into a picture kept while neither changes (a pinned caption repaints
// on every scroll step); the titles only lay out and name their texts.
class CaptionTitles final : public QWidget
{
public:
    CaptionTitles(const QStringList &titles, QWidget *parent)
        : QWidget(parent)
    {
        // Holds because each picture starts with a fill of the whole stack in paper.
        setAttribute(Qt::WA_OpaquePaintEvent);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        for (int i = 0; i < titles.size(); ++i) {
            auto *title = new SilentLabel(this);
            Kit::setUpLabel(
                title, titles[i], Kit::styleFont(TextStyle::caption2, QFont::Medium), Kit::secondaryInk, true);
            title->setObjectName(u"about-experience-caption-title-"_s + QString::number(i));
            m_titles.append(title);
        }
        // The starting point for event(): the layout requests that follow from setting up the
        // titles then find nothing changed.
        m_looks = looks();
    }

    const QList<QLabel *> &titles() const { return m_titles; }

    // An index outside the list hides every title, and the stack paints bare paper. The update()
    // is needed because the titles draw nothing themselves.
    void showTitle(int index)
    {
        for (int i = 0; i < m_titles.size(); ++i)
            m_titles[i]->setVisible(i == index);
        update();
    }

    // Hidden titles count too, so the caption keeps its size as the selection moves. Width and
    // height are taken separately: titles of 80 by 14 and 60 by 28 give 80 by 28.
    QSize sizeHint() const override
    {
        QSize hint(0, 0);
        for (const QLabel *title : m_titles)
            hint = hint.expandedTo(title->sizeHint());
        return hint;
    }
    QSize minimumSizeHint() const override
    {
        QSize hint(0, 0);
        for (const QLabel *title : m_titles)
            hint = hint.expandedTo(title->minimumSizeHint());
        return hint;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Only the last width asked for is kept, with -1 for none. Titles 14, 28 and 14 high at
        // that width give 28, and a repeated question measures nothing.
        if (m_hfwWidth != width) {
            int height = 0;
            for (const QLabel *title : m_titles)
                height = std::max(height, titleHeight(title, width));
            m_hfwWidth = width;
            m_hfwHeight = height;
        }
        return m_hfwHeight;
    }

protected:
    bool event(QEvent *event) override
    {
        // A title's text or font changed: measure and place them again. Showing another
        // title asks the same, and changes nothing.
        if (event->type() == QEvent::LayoutRequest) {
            const QList<std::pair<QString, QFont>> now = looks();
            if (now != m_looks) {
                m_looks = now;
                // Without this the parent's layout, asked to measure again by updateGeometry(),
                // would be answered with the height of the old texts.
                m_hfwWidth = -1;
                place();
                updateGeometry();
                update();
            }
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override
    {
        const Look now = look();
        if (m_picture.isNull() || !(now == m_look)) {
            // The picture is made in device pixels and drawn in logical ones: a stack of 200 by 28
            // at a ratio of 2 gets 400 by 56. A move to a screen with another ratio changes the
            // look, and so makes a new picture.
            m_picture = QPixmap(now.size * now.ratio);
            m_picture.setDevicePixelRatio(now.ratio);
            QPainter painter(&m_picture);
            painter.fillRect(QRect(QPoint(0, 0), now.size), Kit::paper);
            if (!now.frame.isEmpty() && !now.text.isEmpty()) {
                painter.translate(now.frame.topLeft());
                painter.setFont(now.font);
                style()->drawItemText(&painter, QRect(QPoint(0, 0), now.frame.size()), now.flags, now.palette,
                    now.enabled, now.text, now.role);
            }
            m_look = now;
        }
        QPainter(this).drawPixmap(0, 0, m_picture);
    }

private:
    // The shown title as its label draws it, on the paper.
    struct Look
    {
        QSize size;
        qreal ratio = 1;
        QRect frame;
        QString text;
        QFont font;
        QPalette palette;
        QPalette::ColorRole role = QPalette::WindowText;
        int flags = 0;
        bool enabled = true;
        // Compares every member, so whatever else paintEvent() comes to draw from has to be added
        // here, or a change in it leaves the old picture up.
        bool operator==(const Look &) const = default;
    };

    // As a grid cell aligned to the top gives a label its height.
    static int titleHeight(const QLabel *title, int width)
    {
        return std::clamp(title->heightForWidth(width), title->minimumHeight(), title->maximumHeight());
    }

    QList<std::pair<QString, QFont>> looks() const
    {
        QList<std::pair<QString, QFont>> result;
        for (const QLabel *title : m_titles)
            result.append({title->text(), title->font()});
        return result;
    }

    void place()
    {
        // Hidden titles are placed as well, so that showing one later needs no measuring. In a
        // stack only 20 high, a title that needs 28 gets 20.
        for (QLabel *title : m_titles)
            title->setGeometry(0, 0, width(), std::min(height(), titleHeight(title, width())));
    }

    Look look() const
    {
        Look result;
        result.size = size();
        result.ratio = devicePixelRatioF();
        // Takes the first title that is not hidden; with none, the frame and text stay empty and
        // only paper is painted. Visibility is asked relative to the stack, so the answer also
        // holds while the window itself is not shown.
        for (const QLabel *title : m_titles) {
            if (!title->isVisibleTo(this))
                continue;
            // As QLabel paints plain text without frame, margin or indent.
            const Qt::LayoutDirection direction = title->text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            QStyleOption option;
            option.initFrom(title);
            result.frame = title->geometry();
            result.text = title->text();
            result.font = title->font();
            result.palette = option.palette;
            result.role = title->foregroundRole();
            // Wrapping is set without asking the title, as the constructor sets up all of them
            // wrapped.
            result.flags = int(QStyle::visualAlignment(direction, title->alignment()))
                | (direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft)
                | Qt::TextWordWrap;
            result.enabled = title->isEnabled();
            break;
        }
        return result;
    }

    QList<QLabel *> m_titles;
    QList<std::pair<QString, QFont>> m_looks;
    mutable int m_hfwWidth = -1;
    mutable int m_hfwHeight = 0;
    Look m_look;
    QPixmap m_picture;
};

} // namespace

DesktopProfileExperienceChapter::DesktopProfileExperienceChapter(
    const DesktopAboutProfile &profile, QWidget *header, bool motionStopped, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_motionStopped(motionStopped)
{
    setObjectName(u"about-experience-chapter"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(21);
    if (header)
        column->addWidget(header);
    // Without journeys there is no panel and no visual, and only the header and subtitle remain;
    // attach() and jump() test for the panel, showProgress() for the diagram.
    if (!m_profile.journeys.isEmpty()) {
        // buildVisual() runs here as an argument, ahead of every addRow(). Keep that order:
        // buildRow() selects while it makes the first row, which needs the selector, caption and
        // title stack.
        m_panel = new DesktopProfilePinnedPanel(buildVisual(), defaultVisualHeight, this);
        m_panel->setObjectName(u"about-experience-panel"_s);
        for (int i = 0; i < m_profile.journeys.size(); ++i)
            m_panel->addRow(buildRow(m_profile.journeys[i], i));
        // Connected after the loop, so no report is handled while rows are still being added.
        connect(m_panel, &DesktopProfilePinnedPanel::metricsChanged, this,
            &DesktopProfileExperienceChapter::metricsChanged);
        column->addWidget(m_panel);
        // Redraws as soon as the system setting changes, rather than at the next scroll step.
        connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, [this] { showProgress(); });
    }
    QLabel *subtitle = Kit::bodyText(m_profile.journeySubtitle, this);
    subtitle->setObjectName(u"about-experience-subtitle"_s);
    column->addWidget(subtitle);
}

QWidget *DesktopProfileExperienceChapter::buildVisual()
{
    auto *visual = new Kit::VisualPanel;
    visual->setObjectName(u"about-experience-visual"_s);
    auto *column = new QVBoxLayout(visual);
    column->setContentsMargins(0, 8, 0, 12);
    column->setSpacing(12);
    QStringList titles;
    for (const DesktopAboutProfile::Journey &journey : m_profile.journeys)
        titles.append(journey.title);
    // The callback hangs on the buttons' clicked signal, which setChecked() does not send. So
    // select() can call setSelected() on the selector without coming back to jump().
    m_selector = new DesktopProfileChapterSelector(
        titles, m_selected, u"experience"_s, [this](int index) { jump(index); }, visual);
    column->addWidget(m_selector);
    m_diagram = new DesktopProfileJourneyDiagram(0, int(titles.size()), visual);
    column->addWidget(m_diagram);

    auto *caption = new QHBoxLayout;
    caption->setSpacing(12);
    // Empty until the first select() writes the chapter count into it.
    m_caption = Kit::keptLabel(QString(),
        Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced), Kit::secondaryInk,
        visual);
    m_caption->setObjectName(u"about-experience-caption"_s);
    caption->addWidget(m_caption, 0, Qt::AlignTop);
    m_titleStack = new CaptionTitles(titles, visual);
    // The cast, here and in select(), holds because the line above is where the stack is made, and
    // always as a CaptionTitles.
    m_captionTitles = static_cast<CaptionTitles *>(m_titleStack)->titles();
    caption->addWidget(m_titleStack, 1);
    column->addLayout(caption);
    return visual;
}

QWidget *DesktopProfileExperienceChapter::buildRow(const DesktopAboutProfile::Journey &journey, int index)
{
    auto *body = new Kit::RuledBlock(Kit::RuledBlock::Edge::bottom);
    body->setObjectName(u"about-experience-body-"_s + QString::number(index));
    body->setMinimumHeight(280);
    QVBoxLayout *column = Kit::rowColumn(body, 26);
    column->setSpacing(11);
    // The labels below are parented to this inner widget rather than to the row, as rowColumn()
    // lays out the texts there.
    QWidget *texts = column->parentWidget();

    auto *heading = new QHBoxLayout;
    heading->setSpacing(14);
    const QFont numberFont = Kit::pointFont(42, QFont::DemiBold, LandingFonts::Design::standard, -2);
    QLabel *number = Kit::label(Kit::chapterNumber(index + 1), numberFont, Kit::primaryInk, false, texts);
    heading->addWidget(number, 0, Qt::AlignTop);
    QLabel *overline = Kit::chapterOverline(journey.tag, texts);
    // Moved down so that the two first baselines meet.
    auto *overlineBox = new QVBoxLayout;
    // The overline is lowered by the difference of the two ascents: 40 for the number and 10 for
    // the overline give a top margin of 30. The lower bound of 0 covers an overline font taller
    // than the number's.
    overlineBox->setContentsMargins(
        0, std::max(0, qRound(QFontMetricsF(numberFont).ascent() - QFontMetricsF(overline->font()).ascent())), 0, 0);
    overlineBox->addWidget(overline);
    heading->addLayout(overlineBox, 1);
    column->addLayout(heading);

    QLabel *title = Kit::label(journey.title, Kit::pointFont(26, QFont::DemiBold), Kit::primaryInk, true, texts);
    title->setObjectName(titleName(index, m_selected));
    markAsHeading(title);
    column->addWidget(title);
    m_rowTitles.append(title);

    QLabel *text = Kit::bodyText(journey.body, texts);
    text->setObjectName(u"about-experience-text-"_s + QString::number(index));
    column->addWidget(text);
    // The first row brings the selector, caption and diagram to the initial selection. Later rows
    // need no call, since titleName() has already given their titles the right name.
    if (index == 0)
        select(m_selected);
    return body;
}

void DesktopProfileExperienceChapter::attach(QScrollArea *scroll)
{
    if (m_panel)
        m_panel->attach(scroll);
}

void DesktopProfileExperienceChapter::metricsChanged(const DesktopProfileMethodMetrics &metrics)
{
    QMap<int, qreal> heights;
    // Kept for jump(), which needs a row's height to work out where the row should come to rest.
    for (auto frame = metrics.frames.cbegin(); frame != metrics.frames.cend(); ++frame)
        heights.insert(frame.key(), frame.value().height());
    // The present selection goes in as well as the frames. An empty result, here or for the
    // progress below, leaves the value as it was.
    const std::optional<int> active
        = Geometry::activeMethod(metrics.frames, metrics.focus, metrics.viewport, m_selected);
    const std::optional<qreal> progress
        = Geometry::experienceProgress(metrics.frames, metrics.focus, int(m_profile.journeys.size()));
    if (heights != m_heights)
        m_heights = heights;
    if (active && *active != m_selected)
        select(*active);
    // Compared with the last progress taken over, not the last one reported, so slow scrolling
    // still adds up: from 1.2500, reports of 1.2504 and 1.2508 are passed over and 1.2512 is
    // taken.
    if (progress && std::abs(*progress - m_progress) > 0.001)
        setProgress(*progress);
}

void DesktopProfileExperienceChapter::jump(int index)
{
    if (!m_panel || index < 0 || index >= m_profile.journeys.size())
        return;
    // The visual shows the chosen chapter before the scrolling starts, so the reports that the
    // scrolling causes find the selection already made.
    select(index);
    setProgress(index);
    // A row whose height has not been reported yet is taken to have the default height.
    const qreal anchor = Geometry::jumpAnchor(
        m_panel->viewportHeight(), m_panel->visualHeight(), m_heights.value(index, defaultRowHeight), m_panel->pins());
    m_panel->scrollAnchorTo(index, anchor);
}

void DesktopProfileExperienceChapter::select(int index)
{
    if (index < 0 || index >= m_profile.journeys.size())
        return;
    m_selected = index;
    m_selector->setSelected(index);
    // Index 1 of five journeys reads "[ 02 / 05 ]".
    m_caption->setText(u"[ "_s + Kit::chapterNumber(index + 1) + u" / "_s
        + Kit::chapterNumber(int(m_profile.journeys.size())) + u" ]"_s);
    static_cast<CaptionTitles *>(m_titleStack)->showTitle(index);
    // During building this list holds just the rows made so far. Afterwards each change renames
    // all titles, so the one selected before gets its numbered name back.
    for (int i = 0; i < m_rowTitles.size(); ++i)
        m_rowTitles[i]->setObjectName(titleName(i, index));
    // While motion is paused the diagram stands on the selected index, so a new selection has to
    // reach it even when the progress does not change.
    showProgress();
}

void DesktopProfileExperienceChapter::setProgress(qreal progress)
{
    // Stored and announced while motion is paused too: listeners get the real progress, and the
    // diagram is at the right place when motion resumes.
    m_progress = progress;
    showProgress();
    Q_EMIT progressChanged(progress);
}

void DesktopProfileExperienceChapter::showProgress()
{
    // At a progress of 1.4 with 1 selected, the diagram gets 1 while motion is paused and 1.4
    // otherwise, so in the first case it moves in whole steps.
    if (m_diagram)
        m_diagram->setProgress(motionPaused() ? qreal(m_selected) : m_progress);
}

void DesktopProfileExperienceChapter::setMotionStopped(bool stopped)
{
    m_motionStopped = stopped;
    showProgress();
}

bool DesktopProfileExperienceChapter::motionPaused() const
{
    // Either source is enough to pause, so clearing the chapter's own flag does not start motion
    // while the system asks for less of it.
    return m_motionStopped || ReduceMotion::isOn();
}

} // namespace nvl
