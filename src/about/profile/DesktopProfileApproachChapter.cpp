/*
 * Builds a chapter whose scrolling rows and pinned visual show the same method. Two paths change
 * the selection: the panel's measurements while the page scrolls, and a click in the selector,
 * which also scrolls the page. Both end in one selecting step that updates the selector, the scene
 * and the caption together. The index of a method in the profile serves as its row number,
 * selector index and scene step, so these orders must stay alike. Without methods the visual and
 * the panel are never built, and their pointers stay null.
 */
#include "about/profile/DesktopProfileApproachChapter.h"

#include "about/profile/DesktopProfileChapterKit.h"
#include "about/profile/DesktopProfileChapterSelector.h"
#include "about/profile/DesktopProfileParticleScene.h"
#include "about/profile/DesktopProfilePinnedPanel.h"
#include "platform/ui/AccessibleHeading.h"
#include "platform/ui/ReduceMotion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace Kit = DesktopProfileChapterKit;
namespace Geometry = DesktopProfileScrollGeometry;

namespace {

// The scene's place: a faint white glow on the page's paper behind it, the caption over its
// lower left corner. The scene covers the stage and lays the glow under its dots itself, so
// that a still scene's frame and glow are one kept picture; the stage paints the same
// picture wherever the scene does not lie.
class SceneStage final : public QWidget
{
public:
    // The scene and the caption arrive without a parent and become the stage's children here, so
    // the stage deletes them with itself.
    SceneStage(DesktopProfileParticleScene *scene, QLabel *caption, int height, QWidget *parent)
        : QWidget(parent)
        , m_scene(scene)
        , m_caption(caption)
    {
        // Qt then skips erasing the background, so the paint event has to cover the whole stage.
        // The glow picture does, as it starts from a full fill of paper.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFixedHeight(height);
        m_scene->setParent(this);
        m_scene->setBackdrop([this](QSize size, qreal ratio) { return glow(size, ratio); });
        m_caption->setParent(this);
        // The scene covers the whole stage, so a caption stacked below it would be hidden.
        m_caption->raise();
    }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_scene->setGeometry(rect());
        const QSize caption = m_caption->sizeHint();
        // Sits on the bottom edge, and its width is cut to the stage's when the stage is narrower
        // than the text.
        m_caption->setGeometry(0, height() - caption.height(), std::min(caption.width(), width()), caption.height());
    }
    void paintEvent(QPaintEvent *) override { QPainter(this).drawPixmap(0, 0, glow(size(), devicePixelRatioF())); }

private:
    // The glow laid on the paper, as it was laid on the visual's paper; made once per size
    // and ratio, as the stage repaints on every scroll step while it is pinned.
    QPixmap glow(QSize size, qreal ratio)
    {
        // Compares device pixels: a stage of 600 × 162 at ratio 2 matches a picture of 1200 × 324.
        // The ratio is checked as well, because different sizes and ratios can give the same pixel
        // count. One picture is kept, so the stage and the scene share it while they ask for the
        // same size and ratio.
        if (m_glow.size() == size * ratio && m_glow.devicePixelRatio() == ratio)
            return m_glow;
        const QRect area(QPoint(0, 0), size);
        QPixmap glowLayer(size * ratio);
        glowLayer.setDevicePixelRatio(ratio);
        glowLayer.fill(Qt::transparent);
        {
            // The block ends this painter before the layer is drawn onto the paper below.
            QPainter layer(&glowLayer);
            // The radius is fixed in logical pixels. In a stage 162 high the top edge lies 81 from
            // the centre, 0.6 of the way out, so the alpha there is still about 6 of 15 and the
            // glow is cut by the edge.
            QRadialGradient glow(QRectF(area).center(), 135);
            glow.setColorAt(0, QColor(255, 255, 255, 15));
            glow.setColorAt(1, QColor(255, 255, 255, 0));
            layer.fillRect(area, glow);
        }
        m_glow = QPixmap(size * ratio);
        m_glow.setDevicePixelRatio(ratio);
        m_glow.fill(Kit::paper);
        // The unnamed painter ends with this statement, so no painter is active on the picture
        // when it is returned.
        QPainter(&m_glow).drawPixmap(0, 0, glowLayer);
        return m_glow;
    }

    QPixmap m_glow;
    DesktopProfileParticleScene *m_scene;
    QLabel *m_caption;
};

QStringList methodTitles(const DesktopAboutProfile &profile)
{
    QStringList titles;
    for (const DesktopAboutProfile::Method &method : profile.methods)
        titles.append(method.title);
    return titles;
}

} // namespace

DesktopProfileApproachChapter::DesktopProfileApproachChapter(
    const DesktopAboutProfile &profile, QWidget *header, bool motionStopped, QWidget *parent)
    : QWidget(parent)
    , m_profile(profile)
    , m_motionStopped(motionStopped)
{
    setObjectName(u"about-method-chapter"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(21);
    if (header)
        column->addWidget(header);
    // Leaves the panel, selector, scene and caption null, which is why the public methods test for
    // them.
    if (m_profile.methods.isEmpty())
        return;
    // The visual is built first, as an argument, so the selector, scene and caption exist before
    // the panel can report any metrics.
    m_panel = new DesktopProfilePinnedPanel(buildVisual(), defaultVisualHeight, this);
    m_panel->setObjectName(u"about-method-panel"_s);
    // Rows go in by method order, since the panel's frames and scroll targets are addressed by
    // this index.
    for (int i = 0; i < m_profile.methods.size(); ++i)
        m_panel->addRow(buildRow(m_profile.methods[i], i));
    connect(m_panel, &DesktopProfilePinnedPanel::metricsChanged, this, &DesktopProfileApproachChapter::metricsChanged);
    column->addWidget(m_panel);
    // Reached only with methods present, so the scene exists. The pause state is worked out again
    // from both causes, so turning reduce motion off does not restart a scene stopped by the page.
    connect(&ReduceMotion::notice(), &ReduceMotion::changed, this, [this] { m_scene->setPaused(scenePaused()); });
}

QWidget *DesktopProfileApproachChapter::buildVisual()
{
    auto *visual = new Kit::VisualPanel;
    visual->setObjectName(u"about-method-visual"_s);
    auto *column = new QVBoxLayout(visual);
    column->setContentsMargins(0, 8, 0, 12);
    column->setSpacing(0);
    m_selector = new DesktopProfileChapterSelector(
        methodTitles(m_profile), m_selected, u"method"_s, [this](int index) { jump(index); }, visual);
    column->addWidget(m_selector);
    m_scene = new DesktopProfileParticleScene(m_selected, scenePaused());
    m_caption = Kit::keptLabel(QString(),
        Kit::styleFont(TextStyle::caption2, QFont::Normal, LandingFonts::Design::monospaced), Kit::secondaryInk,
        nullptr);
    m_caption->setObjectName(u"about-method-current"_s);
    column->addWidget(
        new SceneStage(m_scene, m_caption, Kit::accessibilitySize() ? accessibleSceneHeight : sceneHeight, visual));
    // The caption was made empty. Selecting the first method fills it and brings the three parts
    // into step, which needs all of them to exist by now.
    select(m_selected);
    return visual;
}

QWidget *DesktopProfileApproachChapter::buildRow(const DesktopAboutProfile::Method &method, int index)
{
    auto *body = new Kit::RuledBlock(Kit::RuledBlock::Edge::bottom);
    // The same 310 as defaultRowHeight, which a jump assumes for a row not yet measured.
    body->setMinimumHeight(310);
    QVBoxLayout *column = Kit::rowColumn(body, 28);
    column->setSpacing(11);
    QWidget *texts = column->parentWidget();
    // The number shown counts from one, while the object names below count from zero.
    column->addWidget(Kit::chapterOverline(Kit::chapterNumber(index + 1) + u"  /  "_s + method.tag, texts));

    auto *title = Kit::label(method.title, Kit::pointFont(32, QFont::DemiBold), Kit::primaryInk, true, texts);
    title->setObjectName(u"about-method-body-"_s + QString::number(index));
    markAsHeading(title);
    column->addWidget(title);

    auto *lead = new Kit::RuledBlock(Kit::RuledBlock::Edge::top, texts);
    lead->setObjectName(u"about-method-lead-"_s + QString::number(index));
    auto *leadRow = new QHBoxLayout(lead);
    leadRow->setContentsMargins(0, 9, 0, 9);
    leadRow->setSpacing(9);
    const QFont leadFont = Kit::pointFont(16, QFont::Normal, LandingFonts::Design::monospaced);
    // The marker and the lead share one font, so their tops align their first baselines.
    leadRow->addWidget(Kit::label(u"›"_s, leadFont, Qt::white, false, lead), 0, Qt::AlignTop);
    leadRow->addWidget(Kit::label(method.lead, leadFont, Kit::secondaryInk, true, lead), 1, Qt::AlignTop);
    column->addWidget(lead);

    QLabel *text = Kit::bodyText(method.body, texts);
    text->setObjectName(u"about-method-text-"_s + QString::number(index));
    column->addWidget(text);

    // An empty block would still add its top margin of 5 and the column's spacing of 11 to the
    // row.
    if (!method.keywords.isEmpty()) {
        auto *keywords = new QWidget(body);
        keywords->setObjectName(u"about-method-keywords-"_s + QString::number(index));
        auto *line = new QVBoxLayout(keywords);
        line->setContentsMargins(0, 5, 0, 0);
        line->addWidget(Kit::chapterOverline(method.keywords.join(u"  ·  "_s), keywords));
        column->addWidget(keywords);
    }
    return body;
}

void DesktopProfileApproachChapter::attach(QScrollArea *scroll)
{
    if (m_panel)
        m_panel->attach(scroll);
}

// Runs on each report from the panel. Heights are stored first, for later jumps, and then the
// active method is worked out with the current selection as an input. No active method leaves the
// selection as it is.
void DesktopProfileApproachChapter::metricsChanged(const DesktopProfileMethodMetrics &metrics)
{
    QMap<int, qreal> heights;
    for (auto frame = metrics.frames.cbegin(); frame != metrics.frames.cend(); ++frame)
        heights.insert(frame.key(), frame.value().height());
    if (heights != m_heights)
        m_heights = heights;
    const std::optional<int> active
        = Geometry::activeMethod(metrics.frames, metrics.focus, metrics.viewport, m_selected);
    // Skips the update while the same method stays active, so scrolling within one row does not
    // set the scene's step again.
    if (active && *active != m_selected)
        select(*active);
}

void DesktopProfileApproachChapter::jump(int index)
{
    if (!m_panel || index < 0 || index >= m_profile.methods.size())
        return;
    // Selected before the scroll, so that metrics reported from the scroll on are judged with the
    // target as the current method.
    select(index);
    // The anchor depends on the row's height, so a row without a measurement counts as 310 high.
    const qreal anchor = Geometry::jumpAnchor(
        m_panel->viewportHeight(), m_panel->visualHeight(), m_heights.value(index, defaultRowHeight), m_panel->pins());
    m_panel->scrollAnchorTo(index, anchor);
}

void DesktopProfileApproachChapter::select(int index)
{
    // With no methods this rejects any index, so the null widgets below are not touched.
    if (index < 0 || index >= m_profile.methods.size())
        return;
    m_selected = index;
    m_selector->setSelected(index);
    m_scene->setStep(index);
    m_caption->setText(u"[ "_s + Kit::chapterNumber(index + 1) + u" / "_s
        + Kit::chapterNumber(int(m_profile.methods.size())) + u" ]"_s);
    // Gives assistive technology the method's title in place of the bracketed numbers.
    m_caption->setAccessibleName(m_profile.methods[index].title);
    // The stage sizes the caption only when it is itself resized, so a new text has to fit the
    // label here.
    m_caption->adjustSize();
}

void DesktopProfileApproachChapter::setMotionStopped(bool stopped)
{
    // Stored even when there is no scene to pause.
    m_motionStopped = stopped;
    if (m_scene)
        m_scene->setPaused(scenePaused());
}

bool DesktopProfileApproachChapter::scenePaused() const
{
    return m_motionStopped || ReduceMotion::isOn();
}

} // namespace nvl
