#include "home/discover/DiscoverBookCard.h"

#include "home/catalogue/MobileCatalogue.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal spacing = 12;
constexpr qreal coverRadius = 9;
constexpr qreal picturePadding = 17;
constexpr int titleLines = 3;

// The drawn book.
constexpr QSizeF bookSize {120, 172};
constexpr qreal bookPadding = 12;
constexpr qreal bookSpacing = 8;
constexpr qreal bookTilt = -3;
constexpr qreal spineWidth = 4;
constexpr int bookTitleLines = 5;
constexpr qreal leastTitleScale = 0.78;

const QString arrowSuffix = u"  \u2197"_s;

QFont titleFont()
{
    return LandingFonts::font(14, QFont::DemiBold);
}

QFont readFont()
{
    return LandingFonts::font(11);
}

// The front's title at the largest size, down to 78 % of 13 points, whose five lines hold it whole.
LandingText bookTitle(const QString &title, qreal width)
{
    constexpr qreal full = 13;
    QFont font = LandingFonts::font(full, QFont::DemiBold);
    for (qreal size = full; size >= full * leastTitleScale; size -= 0.5) {
        font = LandingFonts::font(size, QFont::DemiBold);
        if (LandingText(title, font).heightForWidth(width) <= bookTitleLines * QFontMetricsF(font).height() + 0.5)
            break;
    }
    return LandingText(title, font, 0, bookTitleLines);
}

} // namespace

DiscoverBookCard::DiscoverBookCard(const ReaderModel &model, Entry entry, std::optional<QImage> cover, QWidget *parent)
    : QAbstractButton(parent)
    , m_model(model)
    , m_entry(std::move(entry))
    , m_cover(std::move(cover))
{
    setObjectName(u"desktop-book-"_s + m_entry.key.path);
    setAccessibleName(m_entry.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
}

std::optional<QImage> DiscoverBookCard::catalogueCover(const QList<MobileCatalogueItem> &items, const Entry &entry)
{
    const QString address = entry.url.text();
    const auto item = std::find_if(
        items.begin(), items.end(), [&](const MobileCatalogueItem &candidate) { return candidate.url == address; });
    if (item == items.end() || !item->cover)
        return std::nullopt;
    return MobileCatalogue::image(*item->cover);
}

int DiscoverBookCard::heightForWidth(int width) const
{
    const qreal title = LandingText(m_entry.title, titleFont(), 0, titleLines).heightForWidth(width);
    return int(std::ceil(coverHeight + spacing + title + spacing + QFontMetricsF(readFont()).height()));
}

QSize DiscoverBookCard::sizeHint() const
{
    const int width = 200;
    return {width, heightForWidth(width)};
}

QSize DiscoverBookCard::minimumSizeHint() const
{
    const int width = 140;
    return {width, heightForWidth(width)};
}

void DiscoverBookCard::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (isDown())
        painter.setOpacity(0.6);

    const QRectF cover(0, 0, width(), coverHeight);
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(cover, coverRadius, coverRadius);
    painter.setClipPath(shape);
    painter.fillRect(cover, palette.c(LandingPalette::cardSurface));
    paintCover(painter, cover);
    painter.restore();

    const LandingText title(m_entry.title, titleFont(), 0, titleLines);
    qreal y = coverHeight + spacing;
    title.draw(painter, QPointF(0, y), width(), palette.c(LandingPalette::pageInk));
    y += title.heightForWidth(width()) + spacing;
    const QFontMetricsF readMetrics(readFont());
    painter.setFont(readFont());
    painter.setPen(palette.c(LandingPalette::linkBlue));
    painter.drawText(QPointF(0, y + readMetrics.ascent()),
        readMetrics.elidedText(
            LandingCopy::text(u"readBook"_s, m_model.language()) + arrowSuffix, Qt::ElideRight, width()));
}

void DiscoverBookCard::paintCover(QPainter &painter, const QRectF &frame) const
{
    if (!m_cover) {
        paintDrawnCover(painter, frame);
        return;
    }
    const QRectF room = frame.adjusted(picturePadding, picturePadding, -picturePadding, -picturePadding);
    const QSizeF fitted = QSizeF(m_cover->size()).scaled(room.size(), Qt::KeepAspectRatio);
    painter.drawImage(QRectF(room.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *m_cover);
}

// A small book seen from the front, slightly tilted, with a spine along its leading edge.
void DiscoverBookCard::paintDrawnCover(QPainter &painter, const QRectF &frame) const
{
    painter.save();
    painter.translate(frame.center());
    painter.rotate(bookTilt);
    const QRectF book(QPointF(-bookSize.width() / 2, -bookSize.height() / 2), bookSize);
    painter.fillRect(book, QColor::fromRgbF(0.11f, 0.16f, 0.13f));

    const QColor ink = QColor::fromRgbF(0.92f, 0.94f, 0.88f);
    const qreal inner = bookSize.width() - 2 * bookPadding;
    const qreal left = book.left() + bookPadding;
    qreal y = book.top() + bookPadding;
    const LandingText author(
        u"ORLEN BRAMEL K.M."_s, LandingFonts::font(6, QFont::Medium, LandingFonts::Design::standard, 0.5), 0, 1);
    author.draw(painter, QPointF(left, y), inner, ink);
    y += author.heightForWidth(inner) + bookSpacing;
    const LandingText title = bookTitle(m_entry.title, inner);
    title.draw(painter, QPointF(left, y), inner, ink);
    y += title.heightForWidth(inner) + bookSpacing;

    // Two overlapping rings, 10 points into each other, in a 48 × 22 frame.
    painter.save();
    painter.setOpacity(painter.opacity() * 0.6);
    painter.setPen(QPen(ink, 0.6));
    painter.setBrush(Qt::NoBrush);
    const qreal ring = 22;
    const qreal ringsLeft = left + (48 - (2 * ring - 10)) / 2;
    painter.drawEllipse(QRectF(ringsLeft + 0.3, y + 0.3, ring - 0.6, ring - 0.6));
    painter.drawEllipse(QRectF(ringsLeft + ring - 10 + 0.3, y + 0.3, ring - 0.6, ring - 0.6));
    painter.restore();

    const LandingText edition(
        u"K.M.  /  PUBLIC EDITION"_s, LandingFonts::font(5.5, QFont::Normal, LandingFonts::Design::monospaced), 0, 1);
    edition.draw(painter, QPointF(left, book.bottom() - bookPadding - edition.heightForWidth(inner)), inner, ink);

    QColor spine(Qt::white);
    spine.setAlphaF(0.12f);
    painter.fillRect(QRectF(book.topLeft(), QSizeF(spineWidth, bookSize.height())), spine);
    painter.restore();
}

void DiscoverBookCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
