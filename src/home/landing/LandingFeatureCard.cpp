/*
 * Paints one entry as a large clickable card and computes its height from its width. layOut is the
 * single source of the vertical positions: heightForWidth reports its total and paintEvent draws
 * at its offsets, so the space asked for and the space used agree. Opening the entry and the
 * context menu both go through the shared actions object, whose model also supplies the language
 * for the title font.
 */
#include "home/landing/LandingFeatureCard.h"

#include "home/landing/LandingActions.h"
#include "home/landing/LandingEntryMenu.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSurface.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal padding = 23;
constexpr qreal stackSpacing = 12;
constexpr qreal titleSpacing = 13;
constexpr qreal arrowSpacing = 20;
constexpr qreal cornerRadius = 7;
constexpr LandingColorPair eyebrowBrown {0x85431C, 0xF0AC7E};

QFont eyebrowFont()
{
    return LandingFonts::font(10, QFont::Medium, LandingFonts::Design::monospaced);
}

// The arrow is a square as high as the ascent of a 15-point text font, so it follows that font's
// metrics.
qreal arrowSide()
{
    return std::ceil(QFontMetricsF(LandingFonts::font(15)).ascent());
}

} // namespace

// The result of one layout pass for one width. Tops are measured from the card's upper edge;
// textWidth leaves out the arrow's column, and summaryTop has a meaning only when there is a
// summary.
struct LandingFeatureCard::Layout
{
    LandingText title;
    std::optional<LandingText> summary;
    LandingText category;
    qreal textWidth;
    qreal eyebrowHeight;
    qreal titleTop;
    qreal summaryTop;
    qreal categoryTop;
    qreal height;
};

LandingFeatureCard::LandingFeatureCard(const LandingActions &actions, Entry entry, QString eyebrow, QWidget *parent)
    : QAbstractButton(parent)
    , m_actions(actions)
    , m_entry(std::move(entry))
    , m_eyebrow(std::move(eyebrow))
{
    setAccessibleName(m_entry.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { m_actions.open(m_entry); });
    // Preferences can change the language and with it the title font, so the height is asked for
    // again as well as the picture. Other fields of the model are ignored.
    connect(&m_actions.model(), &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field != ReaderModel::Field::preferences)
            return;
        updateGeometry();
        update();
    });
}

LandingFeatureCard::Layout LandingFeatureCard::layOut(qreal width) const
{
    const Language language = m_actions.model().language();
    Layout layout {LandingText(m_entry.title, LandingFonts::entryTitle(language, 25)), std::nullopt,
        LandingText(m_entry.primaryCategory(), LandingFonts::font(11), 0, 1), 0, 0, 0, 0, 0, 0};
    if (!m_entry.summary.isEmpty())
        layout.summary = LandingText(m_entry.summary, LandingFonts::font(14), 5, 4);
    // A card 560 wide with an arrow of 12 leaves 482 for the text. The lower bound keeps very
    // narrow cards from passing on a negative width.
    layout.textWidth = std::max<qreal>(0, width - 2 * padding - arrowSpacing - arrowSide());
    layout.eyebrowHeight = std::ceil(QFontMetricsF(eyebrowFont()).height());
    // With an eyebrow 13 high the title starts at 48. A title of 60 and a summary of 80 then put
    // the summary at 121 and the category at 213; a category line of 14 makes the card 250 high.
    layout.titleTop = padding + layout.eyebrowHeight + stackSpacing;
    qreal stackBottom = layout.titleTop + layout.title.heightForWidth(layout.textWidth);
    if (layout.summary) {
        layout.summaryTop = stackBottom + titleSpacing;
        stackBottom = layout.summaryTop + layout.summary->heightForWidth(layout.textWidth);
    }
    // The category starts below whichever reaches further down, the text or the arrow, so a very
    // short title cannot pull it up into the arrow.
    layout.categoryTop = std::max(stackBottom, layout.titleTop + arrowSide()) + stackSpacing;
    layout.height = layout.categoryTop + std::ceil(QFontMetricsF(layout.category.font()).height()) + padding;
    return layout;
}

int LandingFeatureCard::heightForWidth(int width) const
{
    return int(std::ceil(layOut(width).height));
}

QSize LandingFeatureCard::sizeHint() const
{
    const int width = 560;
    return {width, heightForWidth(width)};
}

QSize LandingFeatureCard::minimumSizeHint() const
{
    // The height belongs to the width beside it, as text wrapped at 200 needs its own measurement.
    return {200, heightForWidth(200)};
}

void LandingFeatureCard::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    const QColor muted = palette.c(LandingPalette::mutedText);
    const QColor blue = palette.c(LandingPalette::linkBlue);
    const qreal width = this->width();
    const Layout layout = layOut(width);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);

    drawLandingSurface(painter, QRectF(rect()), cornerRadius, palette);

    // Eyebrow row: the page's label at the leading edge, the date at the trailing one.
    const QFont eyebrow = eyebrowFont();
    const QFontMetricsF eyebrowMetrics(eyebrow);
    const qreal inner = width - 2 * padding;
    const QString date = calendarDate(m_entry.date);
    // The date may take at most half the row, and the label gets the rest less a gap of 8. With
    // 514 inside and a date 70 wide the label is elided at 436.
    const qreal dateWidth = std::min(inner / 2, eyebrowMetrics.horizontalAdvance(date));
    // Drawing text at a point places its baseline there, hence the ascent on top of the padding.
    const qreal baseline = padding + eyebrowMetrics.ascent();
    painter.setFont(eyebrow);
    painter.setPen(palette.c(eyebrowBrown));
    painter.drawText(QPointF(padding, baseline),
        eyebrowMetrics.elidedText(m_eyebrow, Qt::ElideRight, std::max<qreal>(0, inner - dateWidth - 8)));
    painter.setPen(muted);
    painter.drawText(
        QPointF(width - padding - dateWidth, baseline), eyebrowMetrics.elidedText(date, Qt::ElideRight, dateWidth));

    layout.title.draw(painter, QPointF(padding, layout.titleTop), layout.textWidth, palette.c(LandingPalette::pageInk));
    if (layout.summary)
        layout.summary->draw(painter, QPointF(padding, layout.summaryTop), layout.textWidth, muted);
    const qreal side = arrowSide();
    drawLandingSymbol(painter, u"arrow.up.right"_s, QRectF(width - padding - side, layout.titleTop, side, side), blue);
    // The category lies below the arrow and can use the full inner width instead of textWidth.
    layout.category.draw(painter, QPointF(padding, layout.categoryTop), inner, blue);
}

void LandingFeatureCard::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = LandingEntryMenu::create(m_actions, m_entry, this);
    // The menu is a child of the card, so without this each right click would leave one more menu
    // behind until the card is destroyed. popup returns at once, which is why the menu has to live
    // on the heap.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LandingFeatureCard::changeEvent(QEvent *event)
{
    // Only colours depend on the palette, so the layout stays as it is.
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
