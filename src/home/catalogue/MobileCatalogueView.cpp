#include "home/catalogue/MobileCatalogueView.h"

#include "home/landing/LandingActions.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSurface.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal stackSpacing = 12;
constexpr qreal rowSpacing = 8;
constexpr qreal featurePadding = 24;
constexpr qreal cardPadding = 20;
constexpr qreal cardMinimumHeight = 190;
constexpr qreal rowPadding = 5;
constexpr qreal rulePadding = 9;
constexpr qreal cornerRadius = 7;

const QString fallbackSection = u"AI Skill"_s;

QFont eyebrowFont(MobileCatalogueView::Shape shape)
{
    switch (shape) {
    case MobileCatalogueView::Shape::feature:
        return LandingFonts::font(10, QFont::Medium, LandingFonts::Design::monospaced);
    case MobileCatalogueView::Shape::card:
        return LandingFonts::font(10, QFont::Medium);
    case MobileCatalogueView::Shape::row:
        break;
    }
    return LandingFonts::font(11);
}

qreal lineHeight(const QFont &font)
{
    return std::ceil(QFontMetricsF(font).height());
}

} // namespace

struct MobileCatalogueView::Layout
{
    LandingText title;
    LandingText summary;
    qreal inset; // horizontal padding
    qreal eyebrowTop;
    qreal eyebrowHeight;
    qreal titleTop;
    qreal summaryTop;
    qreal ruleTop; // rows only
    qreal height;
};

MobileCatalogueView::MobileCatalogueView(
    const LandingActions &actions, MobileCatalogueItem item, Shape shape, QWidget *parent)
    : QAbstractButton(parent)
    , m_actions(actions)
    , m_item(std::move(item))
    , m_shape(shape)
{
    setAccessibleName(m_item.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { m_actions.open(m_item); });
    // The language picks the eyebrow's text and the featured title's design.
    connect(&m_actions.model(), &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field != ReaderModel::Field::preferences)
            return;
        updateGeometry();
        update();
    });
}

QString MobileCatalogueView::eyebrow(Shape shape, const MobileCatalogueItem &item, Language language)
{
    const QString section = item.section.value_or(fallbackSection);
    switch (shape) {
    case Shape::feature:
        return LandingCopy::text(u"featured"_s, language) + u"  /  "_s + section;
    case Shape::card:
        return section;
    case Shape::row:
        break;
    }
    QStringList parts {section, item.date.value_or(QString())};
    parts.removeAll(QString());
    return parts.join(u"  \u00B7  "_s);
}

QFont MobileCatalogueView::titleFont(Shape shape, Language language)
{
    switch (shape) {
    case Shape::feature:
        return LandingFonts::entryTitle(language, 25);
    case Shape::card:
        return LandingFonts::font(18, QFont::DemiBold);
    case Shape::row:
        break;
    }
    return LandingFonts::font(17, QFont::DemiBold);
}

MobileCatalogueView::Layout MobileCatalogueView::layOut(qreal width) const
{
    const Language language = m_actions.model().language();
    Layout layout {LandingText(m_item.title, titleFont(m_shape, language)), LandingText(m_item.summary, QFont()), 0, 0,
        lineHeight(eyebrowFont(m_shape)), 0, 0, 0, 0};
    qreal spacing = stackSpacing;
    qreal bottomPadding = 0;
    switch (m_shape) {
    case Shape::feature:
        layout.summary = LandingText(m_item.summary, LandingFonts::font(14), 5, 4);
        layout.inset = layout.eyebrowTop = bottomPadding = featurePadding;
        break;
    case Shape::card:
        layout.summary = LandingText(m_item.summary, LandingFonts::font(12), 4, 4);
        layout.inset = layout.eyebrowTop = bottomPadding = cardPadding;
        break;
    case Shape::row:
        layout.summary = LandingText(m_item.summary, LandingFonts::font(12.5), 4, 3);
        layout.eyebrowTop = rowPadding;
        spacing = rowSpacing;
        break;
    }
    const qreal textWidth = std::max<qreal>(0, width - 2 * layout.inset);
    layout.titleTop = layout.eyebrowTop + layout.eyebrowHeight + spacing;
    layout.summaryTop = layout.titleTop + layout.title.heightForWidth(textWidth) + spacing;
    const qreal summaryBottom = layout.summaryTop + layout.summary.heightForWidth(textWidth);
    switch (m_shape) {
    case Shape::feature:
        layout.height = summaryBottom + bottomPadding;
        break;
    case Shape::card:
        layout.height = std::max(cardMinimumHeight, summaryBottom + bottomPadding);
        break;
    case Shape::row:
        layout.ruleTop = summaryBottom + spacing + rulePadding;
        layout.height = layout.ruleTop + 1 + rowPadding;
        break;
    }
    return layout;
}

int MobileCatalogueView::heightForWidth(int width) const
{
    const Language language = m_actions.model().language();
    // A window resized by dragging passes through many widths: keep the last few dozen.
    if (language != m_heightsLanguage || m_heights.size() > 64) {
        m_heights.clear();
        m_heightsLanguage = language;
    }
    const auto known = m_heights.constFind(width);
    if (known != m_heights.cend())
        return *known;
    const int height = int(std::ceil(layOut(width).height));
    m_heights.insert(width, height);
    return height;
}

QSize MobileCatalogueView::sizeHint() const
{
    const int width = m_shape == Shape::card ? 300 : 560;
    return {width, heightForWidth(width)};
}

QSize MobileCatalogueView::minimumSizeHint() const
{
    return {160, heightForWidth(160)};
}

void MobileCatalogueView::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    const QColor violet = palette.c(LandingPalette::skillViolet);
    const qreal width = this->width();
    const Layout layout = layOut(width);
    const qreal textWidth = std::max<qreal>(0, width - 2 * layout.inset);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);
    if (m_shape != Shape::row)
        drawLandingSurface(painter, QRectF(rect()), cornerRadius, palette);

    // The eyebrow, with the grid card's arrow at the trailing edge of its row.
    const QFont labelFont = eyebrowFont(m_shape);
    const QFontMetricsF metrics(labelFont);
    qreal eyebrowWidth = textWidth;
    if (m_shape == Shape::card) {
        const qreal side = std::ceil(QFontMetricsF(LandingFonts::font(10)).ascent());
        drawLandingSymbol(painter, u"arrow.up.right"_s,
            QRectF(width - layout.inset - side, layout.eyebrowTop + (layout.eyebrowHeight - side) / 2, side, side),
            palette.c(LandingPalette::linkBlue));
        eyebrowWidth = std::max<qreal>(0, textWidth - side - 8);
    }
    painter.setFont(labelFont);
    painter.setPen(violet);
    painter.drawText(QPointF(layout.inset, layout.eyebrowTop + metrics.ascent()),
        metrics.elidedText(eyebrow(m_shape, m_item, m_actions.model().language()), Qt::ElideRight, eyebrowWidth));

    layout.title.draw(painter, QPointF(layout.inset, layout.titleTop), textWidth, palette.c(LandingPalette::pageInk));
    layout.summary.draw(
        painter, QPointF(layout.inset, layout.summaryTop), textWidth, palette.c(LandingPalette::mutedText));
    if (m_shape == Shape::row)
        painter.fillRect(QRectF(0, layout.ruleTop, width, 1), palette.c(LandingPalette::hairline));
}

void MobileCatalogueView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
