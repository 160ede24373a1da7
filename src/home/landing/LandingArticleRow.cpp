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
#include <QImage>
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

struct LandingArticleRow::Texts
{
    Language language;
    LandingText title;
    LandingText body;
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

const LandingArticleRow::Texts &LandingArticleRow::texts() const
{
    const Language language = m_actions.model().language();
    if (!m_texts || m_texts->language != language) {
        const QString bodyText = m_entry.searchSnippet ? m_entry.searchSnippet->text : m_entry.summary;
        m_texts = std::make_shared<const Texts>(
            Texts {language, LandingText(m_entry.title, LandingFonts::entryTitle(language, 17)),
                LandingText(bodyText, LandingFonts::font(12.5), 4, 3)});
    }
    return *m_texts;
}

LandingArticleRow::Layout LandingArticleRow::layOut(qreal width) const
{
    const Texts &texts = this->texts();
    const QString &bodyText = texts.body.text();
    Layout layout {texts.title, texts.body, 0, 0, 0, 0, 0};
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
    const int height = int(std::ceil(laidOut(width)->height));
    m_heights.insert(width, height);
    return height;
}

std::shared_ptr<const LandingArticleRow::Layout> LandingArticleRow::laidOut(int width) const
{
    constexpr qsizetype kept = 4;
    const Language language = m_actions.model().language();
    if (language != m_layoutsLanguage) {
        m_layouts.clear();
        m_layoutsLanguage = language;
    }
    for (qsizetype i = 0; i < m_layouts.size(); ++i) {
        if (m_layouts[i].width == width) {
            if (i > 0)
                m_layouts.move(i, 0);
            return m_layouts.first().layout;
        }
    }
    if (m_layouts.size() >= kept)
        m_layouts.removeLast();
    m_layouts.prepend({width, std::make_shared<const Layout>(layOut(width))});
    return m_layouts.first().layout;
}

void LandingArticleRow::prepare(int width) const
{
    if (width <= 0)
        return;
    heightForWidth(width);
    const std::shared_ptr<const Layout> laid = laidOut(width);
    // Glyphs are cached whole, whatever part of them the image shows.
    QImage scratch(8, 8, QImage::Format_RGB32);
    QPainter painter(&scratch);
    painter.setRenderHint(QPainter::Antialiasing);
    laid->title.draw(painter, QPointF(0, 0), width, Qt::black);
    laid->body.draw(painter, QPointF(0, 0), width, Qt::black);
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
    const std::shared_ptr<const Layout> laid = laidOut(this->width());
    const Layout &layout = *laid;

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
