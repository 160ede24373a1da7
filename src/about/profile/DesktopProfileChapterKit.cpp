/*
 * Supplies the fonts, labels and painted blocks that the chapters are put together from. The label
 * factories all pass through setUpLabel(), so each label gets the same plain-text, click-through
 * set-up and ink. KeptTextLabel keeps a finished layout and measured hints behind keys of what
 * they depend on, and hands every other case back to QLabel. SpacedTextLabel measures and paints
 * through one shaped text, so its height and its drawn lines agree. Colours stay out of both
 * caches and are read at each paint.
 */
#include "about/profile/DesktopProfileChapterKit.h"

#include "platform/ui/TextSize.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextLine>
#include <algorithm>
#include <cmath>

namespace nvl::DesktopProfileChapterKit {

bool accessibilitySize()
{
    return isAccessibilitySize(TextSizeSetting::current());
}

QFont styleFont(TextStyle style, QFont::Weight weight, LandingFonts::Design design, qreal spacing)
{
    // The text size is read at the call, so a font handed out earlier keeps its size when the
    // setting changes.
    const qreal size = TextStyles::spec(style).pointSize * textScale(style, TextSizeSetting::current());
    return LandingFonts::font(size, weight, design, spacing);
}

QFont pointFont(qreal points, QFont::Weight weight, LandingFonts::Design design, qreal spacing)
{
    return LandingFonts::font(
        scaledMetric(points, TextStyle::body, TextSizeSetting::current()), weight, design, spacing);
}

QLabel *label(const QString &text, const QFont &font, const QColor &ink, bool wrap, QWidget *parent)
{
    auto *result = new QLabel(parent);
    setUpLabel(result, text, font, ink, wrap);
    return result;
}

void setUpLabel(QLabel *label, const QString &text, const QFont &font, const QColor &ink, bool wrap)
{
    // Set before the text, so that QLabel never tests the content for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(label, ink);
}

void setInk(QWidget *widget, const QColor &ink)
{
    widget->setPalette(inked(widget->palette(), ink));
}

// Works on its own copy of the palette. setColor() without a group writes all colour groups, so
// disabled and inactive text gets the same ink.
QPalette inked(QPalette palette, const QColor &ink)
{
    // Text inside a button takes the button text role.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ink);
    return palette;
}

QString chapterNumber(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QLabel *keptLabel(const QString &text, const QFont &font, const QColor &ink, QWidget *parent)
{
    auto *result = new KeptTextLabel(parent);
    // Wrapping has to stay off: keeps() turns a wrapped label away, and nothing would be kept.
    setUpLabel(result, text, font, ink, false);
    return result;
}

QLabel *spacedLabel(const QString &text, const QFont &font, const QColor &ink, qreal lineSpacing, QWidget *parent)
{
    auto *result = new SpacedTextLabel(lineSpacing, parent);
    setUpLabel(result, text, font, ink, true);
    return result;
}

QLabel *bodyText(const QString &text, QWidget *parent)
{
    return spacedLabel(text, pointFont(17, QFont::Normal), secondaryInk, 5, parent);
}

QVBoxLayout *rowColumn(QWidget *row, int padding)
{
    auto *frame = new QVBoxLayout(row);
    frame->setContentsMargins(0, padding, 0, padding);
    auto *texts = new QWidget(row);
    frame->addWidget(texts, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    // The texts' parent is the inner widget, which a caller reaches through the column's
    // parentWidget().
    return column;
}

QLabel *chapterOverline(const QString &text, QWidget *parent)
{
    return label(text, styleFont(TextStyle::caption2, QFont::Medium, LandingFonts::Design::monospaced, 1), secondaryInk,
        true, parent);
}

KeptTextLabel::KeptTextLabel(QWidget *parent)
    : QLabel(parent)
{
    // Keeps the shaped glyphs after endLayout(); without it each draw would shape the text again.
    m_layout.setCacheEnabled(true);
}

// Asked again at every paint and hint, so a label that is given wrapping, a margin or a buddy
// later falls back to QLabel at once. A negative indent is QLabel's default and means that none is
// set.
bool KeptTextLabel::keeps() const
{
    const QString &shown = text();
    const QFont &shape = font();
    return textFormat() == Qt::PlainText && !wordWrap() && pixmap().isNull() && frameWidth() == 0 && margin() == 0
        && indent() < 0 && !buddy() && isEnabled() && !shape.underline() && !shape.overline() && !shape.strikeOut()
        && !shown.isRightToLeft() && !shown.contains(u'\n') && !shown.contains(u'\r') && !shown.contains(u'\t')
        && !shown.contains(QChar(0x9c)) && (alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft) == 0
        && (alignment() & Qt::AlignJustify) == 0;
}

const std::pair<QSize, QSize> &KeptTextLabel::hints() const
{
    // The text is not in this key because it is the hash's own key: a new text adds an entry,
    // while a new font or margin drops them all.
    const HintKey key {font(), contentsMargins(), margin(), indent(), int(alignment()), frameWidth()};
    // The size is tested before the insertion, so the hash can reach 65 entries; the call after
    // that empties it and measures the present text afresh. The returned reference lasts only
    // until the next call, so callers copy from it at once.
    if (!(key == m_hintKey) || m_hints.size() > 64) {
        m_hints.clear();
        m_hintKey = key;
    }
    auto kept = m_hints.find(text());
    if (kept == m_hints.end())
        kept = m_hints.insert(text(), {QLabel::sizeHint(), QLabel::minimumSizeHint()});
    return *kept;
}

QSize KeptTextLabel::sizeHint() const
{
    return keeps() ? hints().first : QLabel::sizeHint();
}

QSize KeptTextLabel::minimumSizeHint() const
{
    return keeps() ? hints().second : QLabel::minimumSizeHint();
}

void KeptTextLabel::paintEvent(QPaintEvent *event)
{
    if (!keeps()) {
        QLabel::paintEvent(event);
        return;
    }
    if (text().isEmpty())
        return;
    QPainter painter(this);
    // As QLabel hands left-to-right plain text to its style, and the style to QPainter::drawText.
    const int flags = int(QStyle::visualAlignment(Qt::LeftToRight, alignment())) | Qt::TextForceLeftToRight;
    // Whatever changes the lines or their place must be in this key, or a stale layout is drawn.
    // The resolution counts because a font set in points takes more pixels at a higher one.
    const Key key {text(), painter.font(), qreal(logicalDpiY()), contentsRect(), flags};
    if (!(key == m_key) || m_layoutsMade == 0) {
        // The text laid out on lines as wide as QPainter makes them for unwrapped text.
        m_layout.clearLayout();
        m_layout.setText(key.text);
        m_layout.setFont(key.font);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        m_layout.setTextOption(option);
        const qreal leading = QFontMetricsF(key.font).leading();
        m_height = -leading;
        m_width = 0;
        m_layout.beginLayout();
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(0x01000000);
            m_height += leading;
            m_height = std::ceil(m_height);
            line.setPosition(QPointF(0, m_height));
            // The line's own height, not QTextLine::height(), which rounds it up.
            m_height += line.ascent() + line.descent();
            m_width = std::max(m_width, line.naturalTextWidth());
        }
        m_layout.endLayout();
        m_key = key;
        ++m_layoutsMade;
    }
    QStyleOption option;
    option.initFrom(this);
    // The ink is read from the palette each time and is not in the key, so setInk() recolours the
    // text without a new layout.
    painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
    const QRectF frame(key.frame);
    // In a frame 20 high, a text 14 high starts at 6 when aligned to the bottom, at 3 when centred
    // and at 0 otherwise.
    qreal top = 0;
    if (flags & Qt::AlignBottom)
        top = frame.height() - m_height;
    else if (flags & Qt::AlignVCenter)
        top = (frame.height() - m_height) / 2;
    // Clips only a text that runs out of the contents rectangle, as in a label narrower than its
    // caption.
    if (!frame.contains(QRectF(frame.x(), frame.y() + top, m_width, m_height)))
        painter.setClipRect(frame, Qt::IntersectClip);
    for (int i = 0; i < m_layout.lineCount(); ++i)
        m_layout.lineAt(i).draw(&painter, QPointF(frame.x(), frame.y() + top));
}

SpacedTextLabel::SpacedTextLabel(qreal lineSpacing, QWidget *parent)
    : QLabel(parent)
    , m_lineSpacing(lineSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

const LandingText &SpacedTextLabel::shaped() const
{
    // Made on first use, by measuring or painting. The line spacing needs no comparison, as it is
    // fixed at construction.
    if (!m_shaped || m_shaped->text() != text() || m_shaped->font() != font())
        m_shaped.emplace(text(), font(), m_lineSpacing);
    return *m_shaped;
}

int SpacedTextLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const qreal inner = width - margins.left() - margins.right();
    // The text is measured at a width of 1 or more even when the margins use up the label: 10 wide
    // with margins of 6 and 6 would leave -2. Rounding up keeps a fractional last line from being
    // cut.
    return int(std::ceil(shaped().heightForWidth(std::max<qreal>(1, inner)))) + margins.top() + margins.bottom();
}

QSize SpacedTextLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // Rounded up, since a width of 120 for an advance of 120.3 could push the last word to a
    // second line.
    const int width
        = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(text()))) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize SpacedTextLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout narrow the label freely; the height it then needs comes
    // from heightForWidth().
    return {0, heightForWidth(sizeHint().width())};
}

void SpacedTextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect frame = contentsRect();
    shaped().draw(painter, frame.topLeft(), frame.width(), palette().color(foregroundRole()));
}

RuledBlock::RuledBlock(Edge edge, QWidget *parent)
    : QWidget(parent)
    , m_edge(edge)
{
}

void RuledBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The last row inside the block: at a height of 280 the bottom rule lies at 279.
    painter.fillRect(QRect(0, m_edge == Edge::top ? 0 : height() - 1, width(), 1), ruleInk);
}

VisualPanel::VisualPanel(QWidget *parent)
    : QWidget(parent)
{
    // Qt no longer clears the panel before painting, so paintEvent() must fill every exposed pixel
    // or old ones stay on screen.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VisualPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only what needs painting, rectangle by rectangle as Qt fills a background: the parts
    // cover most of the panel, and one fill of the whole through the clip around them
    // costs more than the pinned visual's other painting on a scroll step.
    for (const QRect &area : event->region())
        painter.fillRect(area, paper);
    // The rule's ink is translucent and has to follow the paper. The painter is clipped to the
    // update region, so the rule is not blended a second time where no fresh paper was laid.
    painter.fillRect(QRect(0, height() - 1, width(), 1), ruleInk);
}

} // namespace nvl::DesktopProfileChapterKit
