/*
 * Measures and paints a reflection entry as a card: a category line with a symbol, the wrapped
 * title, and a summary cut to a few lines. The layout's constructor does the text measuring for
 * one fixed width and stores tops, heights and the shortened tail; painting then only places those
 * results at an origin. The featured card is a button that builds a temporary layout both when
 * asked for its height and when painting, so the two agree as long as the width is the same.
 */
#include "about/reflections/ReflectionCard.h"

#include "about/reflections/DesktopReflectionContours.h"
#include "home/landing/LandingFonts.h"
#include "platform/ui/SymbolIcons.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The spacing is used twice: between category and title, and again between title and summary.
constexpr int featuredSpacing = 14;
constexpr int rowSpacing = 10;
constexpr int featuredSummaryLines = 4;
constexpr int rowSummaryLines = 3;

// Text without a fitting word boundary is broken inside the word, so a long unbroken string still
// stays within the card's width. Leading alignment follows the text's direction.
QTextOption wrapping()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeading);
    return option;
}

} // namespace

QFont ReflectionCardLayout::categoryFont()
{
    return LandingFonts::font(12, QFont::Medium);
}

QFont ReflectionCardLayout::titleFont(Language language, bool featured)
{
    return LandingFonts::entryTitle(language, featured ? 28 : 21);
}

QFont ReflectionCardLayout::summaryFont()
{
    return LandingFonts::font(14);
}

// Positions are measured from the card's top edge. A featured card with a summary adds up to
// padding, category, 14, title, 14, summary, padding. Another width needs a new layout.
ReflectionCardLayout::ReflectionCardLayout(const Entry &entry, bool featured, Language language, int width)
    : m_entry(entry)
    , m_featured(featured)
    , m_width(width)
    , m_titleFont(titleFont(language, featured))
    , m_category(entry.primaryCategory())
{
    const int padding = featured ? featuredPadding : 0;
    const int vertical = featured ? featuredVerticalPadding : rowVerticalPadding;
    const int spacing = featured ? featuredSpacing : rowSpacing;
    // Keeps the line width positive when the card is narrower than its two paddings.
    const qreal textWidth = std::max(1, width - 2 * padding);

    m_categoryHeight = QFontMetricsF(categoryFont()).height();
    qreal y = vertical + m_categoryHeight + spacing;

    m_titleTop = y;
    m_title = std::make_unique<QTextLayout>(entry.title, m_titleFont);
    m_title->setTextOption(wrapping());
    m_title->beginLayout();
    qreal titleHeight = 0;
    // Each line needs its width before its height is read and before the next line is created,
    // since the width decides where the next one starts.
    for (QTextLine line = m_title->createLine(); line.isValid(); line = m_title->createLine()) {
        line.setLineWidth(textWidth);
        line.setPosition({0, titleHeight});
        titleHeight += line.height();
    }
    m_title->endLayout();
    y += titleHeight;

    // Without a summary neither the spacing nor any height is added, and m_summary stays null,
    // which paint() checks.
    if (!entry.summary.isEmpty()) {
        const int limit = featured ? featuredSummaryLines : rowSummaryLines;
        y += spacing;
        m_summaryTop = y;
        const QFont font = summaryFont();
        m_summary = std::make_unique<QTextLayout>(entry.summary, font);
        m_summary->setTextOption(wrapping());
        m_summary->beginLayout();
        qreal summaryHeight = 0;
        bool more = false;
        for (QTextLine line = m_summary->createLine(); line.isValid(); line = m_summary->createLine()) {
            // Reaching this with the limit used up proves that text is left over. A featured
            // summary of six lines stops at its fifth, with m_summaryLines still 4; one of exactly
            // four ends the loop normally and is not shortened. The surplus line is never
            // positioned or drawn.
            if (m_summaryLines == limit) {
                more = true;
                break;
            }
            line.setLineWidth(textWidth);
            if (m_summaryLines > 0)
                summaryHeight += summaryLineSpacing;
            line.setPosition({0, summaryHeight});
            summaryHeight += line.height();
            ++m_summaryLines;
        }
        m_summary->endLayout();
        if (more) {
            // The last line shown carries the rest of the text, shortened to the width.
            const QTextLine last = m_summary->lineAt(m_summaryLines - 1);
            // textStart() is an offset into the whole summary, so this takes everything from the
            // last shown line on. Simplifying turns line breaks into spaces, as the tail is drawn
            // as a single line.
            const QString rest = entry.summary.mid(last.textStart()).simplified();
            m_summaryTail = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, textWidth);
        }
        y += summaryHeight;
    }
    // Rounded up so that a fraction of a pixel is not cut off: 120.2 becomes 121.
    m_height = int(std::ceil(y + vertical));
}

ReflectionCardLayout::~ReflectionCardLayout() = default;

// Empty parts are skipped, so an entry with only a summary gets no leading comma.
QString ReflectionCardLayout::accessibleDescription(const Entry &entry)
{
    QStringList parts;
    for (const QString &part : {entry.primaryCategory(), entry.summary}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(u", "_s);
}

void ReflectionCardLayout::paintFocus(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &accent)
{
    // The pen is centred on its path, so moving the path in by half the pen's width keeps the
    // whole ring within the bounds. The radius shrinks equally to keep the corners parallel.
    const qreal inset = focusWidth / 2;
    QPainterPath ring;
    ring.addRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, focusWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
    painter.restore();
}

int ReflectionCardLayout::titleLineCount() const
{
    return m_title->lineCount();
}

// The paddings must match those of the constructor, which measured the text with them. The
// painter's state is restored at the end.
void ReflectionCardLayout::paint(QPainter &painter, const QPointF &origin, const ReflectionCardColors &colors) const
{
    const int padding = m_featured ? featuredPadding : 0;
    const int vertical = m_featured ? featuredVerticalPadding : rowVerticalPadding;
    const qreal left = origin.x() + padding;
    const qreal textWidth = std::max(1, m_width - 2 * padding);
    const qreal top = origin.y() + vertical;

    painter.save();
    painter.setPen(colors.accent);
    painter.setFont(categoryFont());
    const QFontMetricsF categoryMetrics(categoryFont());
    // The category gives up the symbol's width and a gap of 8, so a long one ends before the
    // symbol.
    const QString category = categoryMetrics.elidedText(m_category, Qt::ElideRight, textWidth - symbolSize - 8);
    painter.drawText(QPointF(left, top + categoryMetrics.ascent()), category);
    const QString symbol = m_featured ? u"arrow.right"_s : u"chevron.right"_s;
    const QPixmap arrow = SymbolIcons::pixmap(symbol, colors.accent, QSize(symbolSize, symbolSize),
        painter.device() ? painter.device()->devicePixelRatioF() : 1);
    painter.drawPixmap(QPointF(left + textWidth - symbolSize, top + (m_categoryHeight - symbolSize) / 2), arrow);

    painter.setPen(colors.ink);
    m_title->draw(&painter, QPointF(left, origin.y() + m_titleTop));

    if (m_summary) {
        painter.setPen(colors.muted);
        const QPointF summaryOrigin(left, origin.y() + m_summaryTop);
        const int plain = m_summaryTail.isEmpty() ? m_summaryLines : m_summaryLines - 1;
        for (int index = 0; index < plain; ++index)
            m_summary->lineAt(index).draw(&painter, summaryOrigin);
        if (!m_summaryTail.isEmpty()) {
            const QTextLine last = m_summary->lineAt(m_summaryLines - 1);
            // Unlike the layouts, drawText() uses the painter's font, which is still the
            // category's. Adding the ascent puts the tail on the baseline of the line it replaces.
            painter.setFont(summaryFont());
            painter.drawText(summaryOrigin + QPointF(0, last.y() + last.ascent()), m_summaryTail);
        }
    }
    painter.restore();
}

// --- Featured card ---------------------------------------------------------------------

ReflectionFeaturedCard::ReflectionFeaturedCard(
    Entry entry, Language language, ReflectionCardColors colors, QWidget *parent)
    : QAbstractButton(parent)
    , m_entry(std::move(entry))
    , m_language(language)
    , m_colors(std::move(colors))
{
    setObjectName(u"reflection-entry-"_s + m_entry.key.id());
    setAccessibleName(m_entry.title);
    // Reads m_entry, as the constructor's argument has already been moved from.
    setAccessibleDescription(ReflectionCardLayout::accessibleDescription(m_entry));
    setCursor(Qt::PointingHandCursor);
    // A mouse click does not take the focus, so clicking alone does not bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The text wraps, so the parent's layout has to ask for the height that goes with a width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Colours do not affect the measurements, so a repaint is enough.
void ReflectionFeaturedCard::setColors(const ReflectionCardColors &colors)
{
    m_colors = colors;
    update();
}

int ReflectionFeaturedCard::heightForWidth(int width) const
{
    return ReflectionCardLayout(m_entry, true, m_language, width).height();
}

QSize ReflectionFeaturedCard::sizeHint() const
{
    // The height depends on a width, so 600 stands in while the widget has none.
    const int width = this->width() > 0 ? this->width() : 600;
    return {width, heightForWidth(width)};
}

// Painted from back to front: surface, contours, border, focus ring, then the text on top.
void ReflectionFeaturedCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, m_colors.surface);

    painter.save();
    // Keeps the contours inside the rounded corners. The restore below ends both the clip and the
    // reduced opacity before the border and text are drawn.
    painter.setClipPath(shape);
    painter.setOpacity(contourOpacity);
    DesktopReflectionContours::draw(painter, bounds.size(), m_colors.accent);
    painter.restore();

    // The border lies inside the edge.
    QPainterPath border;
    border.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    painter.setPen(QPen(m_colors.border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(border);
    if (hasFocus())
        ReflectionCardLayout::paintFocus(painter, bounds, cornerRadius, m_colors.accent);

    ReflectionCardLayout(m_entry, true, m_language, width()).paint(painter, QPointF(0, 0), m_colors);
}

// Return and Enter click the card once per press, as repeats from a held key are excluded. Other
// keys, Space among them, go to the base class.
void ReflectionFeaturedCard::keyPressEvent(QKeyEvent *event)
{
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace nvl
