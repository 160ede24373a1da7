#include "about/profile/DesktopProfileExperienceChapter.h"

#include "about/profile/DesktopProfileChapterKit.h"
#include "about/profile/DesktopProfileChapterSelector.h"
#include "about/profile/DesktopProfileJourneyDiagram.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "platform/ui/ReduceMotion.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace Kit = DesktopProfileChapterKit;
namespace Geometry = DesktopProfileScrollGeometry;

namespace {

QString titleName(int index, int selected)
{
    return index == selected ? u"about-experience-current"_s : u"about-experience-title-"_s + QString::number(index);
}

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
    if (!m_profile.journeys.isEmpty()) {
        m_panel = new DesktopProfilePinnedPanel(buildVisual(), defaultVisualHeight, this);
        m_panel->setObjectName(u"about-experience-panel"_s);
        for (int i = 0; i < m_profile.journeys.size(); ++i)
            m_panel->addRow(buildRow(m_profile.journeys[i], i));
        connect(m_panel, &DesktopProfilePinnedPanel::metricsChanged, this,
            &DesktopProfileExperienceChapter::metricsChanged);
        column->addWidget(m_panel);
        connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, [this] { showProgress(); });
    }
    auto *subtitle
        = Kit::label(m_profile.journeySubtitle, Kit::pointFont(17, QFont::Normal), Kit::secondaryInk, true, this);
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
    m_selector = new DesktopProfileChapterSelector(
        titles, m_selected, u"experience"_s, [this](int index) { jump(index); }, visual);
    column->addWidget(m_selector);
    m_diagram = new DesktopProfileJourneyDiagram(0, int(titles.size()), visual);
    column->addWidget(m_diagram);

    auto *caption = new QHBoxLayout;
    caption->setSpacing(12);
    m_caption = Kit::keptLabel(QString(),
        Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced), Kit::secondaryInk,
        visual);
    m_caption->setObjectName(u"about-experience-caption"_s);
    caption->addWidget(m_caption, 0, Qt::AlignTop);
    // Every title in one cell, so the largest sets the caption's size; only the selected one shows.
    auto *stack = new QGridLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < titles.size(); ++i) {
        QLabel *title = Kit::label(
            titles[i], Kit::styleFont(TextStyle::caption2, QFont::Medium), Kit::secondaryInk, true, visual);
        title->setObjectName(u"about-experience-caption-title-"_s + QString::number(i));
        QSizePolicy policy = title->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        title->setSizePolicy(policy);
        stack->addWidget(title, 0, 0, Qt::AlignTop);
        m_captionTitles.append(title);
    }
    caption->addLayout(stack, 1);
    column->addLayout(caption);
    return visual;
}

QWidget *DesktopProfileExperienceChapter::buildRow(const DesktopAboutProfile::Journey &journey, int index)
{
    auto *body = new Kit::RuledBlock(Kit::RuledBlock::Edge::bottom);
    body->setObjectName(u"about-experience-body-"_s + QString::number(index));
    body->setMinimumHeight(280);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 26, 0, 26);
    column->setSpacing(11);
    column->setAlignment(Qt::AlignTop);

    auto *heading = new QHBoxLayout;
    heading->setSpacing(14);
    const QFont numberFont = Kit::pointFont(42, QFont::DemiBold, LandingFonts::Design::standard, -2);
    QLabel *number = Kit::label(Kit::chapterNumber(index + 1), numberFont, Kit::primaryInk, false, body);
    heading->addWidget(number, 0, Qt::AlignTop);
    QLabel *overline = Kit::chapterOverline(journey.tag, body);
    // Moved down so that the two first baselines meet.
    auto *overlineBox = new QVBoxLayout;
    overlineBox->setContentsMargins(
        0, std::max(0, qRound(QFontMetricsF(numberFont).ascent() - QFontMetricsF(overline->font()).ascent())), 0, 0);
    overlineBox->addWidget(overline);
    heading->addLayout(overlineBox, 1);
    column->addLayout(heading);

    QLabel *title = Kit::label(journey.title, Kit::pointFont(26, QFont::DemiBold), Kit::primaryInk, true, body);
    title->setObjectName(titleName(index, m_selected));
    column->addWidget(title);
    m_rowTitles.append(title);

    column->addWidget(Kit::label(journey.body, Kit::pointFont(17, QFont::Normal), Kit::secondaryInk, true, body));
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
    for (auto frame = metrics.frames.cbegin(); frame != metrics.frames.cend(); ++frame)
        heights.insert(frame.key(), frame.value().height());
    const std::optional<int> active
        = Geometry::activeMethod(metrics.frames, metrics.focus, metrics.viewport, m_selected);
    const std::optional<qreal> progress
        = Geometry::experienceProgress(metrics.frames, metrics.focus, int(m_profile.journeys.size()));
    if (heights != m_heights)
        m_heights = heights;
    if (active && *active != m_selected)
        select(*active);
    if (progress && std::abs(*progress - m_progress) > 0.001)
        setProgress(*progress);
}

void DesktopProfileExperienceChapter::jump(int index)
{
    if (!m_panel || index < 0 || index >= m_profile.journeys.size())
        return;
    select(index);
    setProgress(index);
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
    m_caption->setText(u"[ "_s + Kit::chapterNumber(index + 1) + u" / "_s
        + Kit::chapterNumber(int(m_profile.journeys.size())) + u" ]"_s);
    for (int i = 0; i < m_captionTitles.size(); ++i)
        m_captionTitles[i]->setVisible(i == index);
    for (int i = 0; i < m_rowTitles.size(); ++i)
        m_rowTitles[i]->setObjectName(titleName(i, index));
    showProgress();
}

void DesktopProfileExperienceChapter::setProgress(qreal progress)
{
    m_progress = progress;
    showProgress();
    Q_EMIT progressChanged(progress);
}

void DesktopProfileExperienceChapter::showProgress()
{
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
    return m_motionStopped || ReduceMotion::isOn();
}

} // namespace nvl
