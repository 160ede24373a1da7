#include "home/landing/LandingArticleRow.h"

#include "home/landing/LandingActions.h"
#include "home/landing/LandingEntryMenu.h"
#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSymbol.h"
#include "home/landing/LandingText.h"
#include "model/ReaderModel.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr qreal verticalPadding = 5;
constexpr qreal stackSpacing = 8;
constexpr qreal metaSpacing = 8;
constexpr qreal rulePadding = 9;
constexpr LandingColorPair savedGold {0x755720, 0xE4C27A};

} // namespace

struct LandingArticleRow::Layout
{
    LandingText title;
    LandingText body;
    qreal metaHeight;
    qreal titleTop;
    qreal bodyTop;
    qreal ruleTop;
    qreal height;
};

LandingArticleRow::LandingArticleRow(const LandingActions &actions, Entry entry, QWidget *parent)
    : QAbstractButton(parent)
    , m_actions(actions)
    , m_entry(std::move(entry))
{
    setAccessibleName(m_entry.title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { m_actions.open(m_entry); });
    // The saved list and the language both live in the reading state.
    connect(&m_actions.model(), &ReaderModel::changed, this, [this](ReaderModel::Field field) {
        if (field != ReaderModel::Field::preferences)
            return;
        updateGeometry();
        update();
    });
}

QList<LandingArticleRow::MetaPart> LandingArticleRow::metaParts(const Entry &entry)
{
    QList<MetaPart> parts;
    const QString category = entry.primaryCategory();
    if (!category.isEmpty())
        parts.append({category, true});
    if (!entry.date.isEmpty()) {
        if (!parts.isEmpty())
            parts.append({u"\u00B7"_s, false});
        parts.append({calendarDate(entry.date), false});
    }
    return parts;
}

bool LandingArticleRow::showsSavedMark() const
{
    return m_actions.isSaved(m_entry);
}

LandingArticleRow::Layout LandingArticleRow::layOut(qreal width) const
{
    const Language language = m_actions.model().language();
    const QString bodyText = m_entry.searchSnippet ? m_entry.searchSnippet->text : m_entry.summary;
    Layout layout {LandingText(m_entry.title, LandingFonts::entryTitle(language, 17)),
        LandingText(bodyText, LandingFonts::font(12.5), 4, 3), 0, 0, 0, 0, 0};
    layout.metaHeight = std::ceil(QFontMetricsF(LandingFonts::font(11)).height());
    layout.titleTop = verticalPadding + layout.metaHeight + stackSpacing;
    layout.bodyTop = layout.titleTop + layout.title.heightForWidth(width) + stackSpacing;
    // An empty body still takes its line.
    const qreal bodyHeight = bodyText.isEmpty() ? std::ceil(QFontMetricsF(layout.body.font()).height())
                                                : layout.body.heightForWidth(width);
    layout.ruleTop = layout.bodyTop + bodyHeight + stackSpacing + rulePadding;
    layout.height = layout.ruleTop + 1 + verticalPadding;
    return layout;
}

int LandingArticleRow::heightForWidth(int width) const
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

QSize LandingArticleRow::sizeHint() const
{
    const int width = 480;
    return {width, heightForWidth(width)};
}

QSize LandingArticleRow::minimumSizeHint() const
{
    return {120, heightForWidth(120)};
}

void LandingArticleRow::paintEvent(QPaintEvent *)
{
    const LandingPalette palette(Appearance::schemeOf(this->palette()));
    const QColor muted = palette.c(LandingPalette::mutedText);
    const QColor blue = palette.c(LandingPalette::linkBlue);
    const qreal width = this->width();
    const Language language = m_actions.model().language();
    if (!m_painted || m_paintedWidth != this->width() || m_paintedLanguage != language) {
        m_painted = std::make_shared<const Layout>(layOut(width));
        m_paintedWidth = this->width();
        m_paintedLanguage = language;
    }
    const Layout &layout = *m_painted;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(0.6);

    // Meta row: category and date; the marks at the trailing edge.
    const QFont metaFont = LandingFonts::font(11);
    const QFontMetricsF meta(metaFont);
    const qreal baseline = verticalPadding + (layout.metaHeight - meta.height()) / 2 + meta.ascent();
    const qreal arrowSide = std::ceil(QFontMetricsF(LandingFonts::font(9)).ascent());
    const qreal markSide = std::ceil(meta.ascent());
    qreal trailing = width - arrowSide;
    drawLandingSymbol(painter, u"arrow.up.right"_s,
        QRectF(trailing, verticalPadding + (layout.metaHeight - arrowSide) / 2, arrowSide, arrowSide), muted);
    if (showsSavedMark()) {
        trailing -= metaSpacing + markSide;
        drawLandingSymbol(painter, u"bookmark.fill"_s,
            QRectF(trailing, verticalPadding + (layout.metaHeight - markSide) / 2, markSide, markSide),
            palette.c(savedGold));
    }
    const qreal available = std::max<qreal>(0, trailing - metaSpacing);
    painter.setFont(metaFont);
    qreal x = 0;
    const auto drawMeta = [&](const QString &text, const QColor &color) {
        if (x >= available)
            return;
        const QString shown = meta.elidedText(text, Qt::ElideRight, available - x);
        painter.setPen(color);
        painter.drawText(QPointF(x, baseline), shown);
        x += meta.horizontalAdvance(shown) + metaSpacing;
    };
    for (const MetaPart &part : metaParts(m_entry))
        drawMeta(part.text, part.category ? blue : muted);

    layout.title.draw(painter, QPointF(0, layout.titleTop), width, palette.c(LandingPalette::pageInk));
    layout.body.draw(painter, QPointF(0, layout.bodyTop), width, muted);
    painter.fillRect(QRectF(0, layout.ruleTop, width, 1), palette.c(LandingPalette::hairline));
}

void LandingArticleRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = LandingEntryMenu::create(m_actions, m_entry, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LandingArticleRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace nvl
