/*
 * Measures and draws a row of the reading list with the same code. paint and sizeHint both go
 * through layoutRow, with a painter in the first and null in the second, so the height a row is
 * given matches what is drawn in it. layoutRow carries y down past the meta line, the title and
 * then the excerpt or summary, leaving the wrapped blocks to drawWrapped. The entry is read from
 * the model's list by row number, so an index must be a row of the model the delegate was built
 * with.
 */
#include "workspace/ReadingListDelegate.h"

#include "library/Shelf.h"
#include "workspace/HighlightedSnippet.h"
#include "workspace/ReadingListModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // The size is in pixels and loses any fraction; the callers pass 10, 12 and 15.
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    return font;
}

// Lays `text` out in `width` on at most `maxLines` lines, the last one elided when
// the text goes on, and draws it at `origin` when there is a painter. Returns the
// height used.
qreal drawWrapped(QPainter *painter, const QString &text, const QFont &font, const QColor &color, qreal width,
    int maxLines, qreal extraSpacing, QPointF origin, const QList<QTextLayout::FormatRange> &formats = {})
{
    QTextLayout layout(text, font);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(font);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    qsizetype elidedFrom = -1;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        // The spacing is added after each line, and the return takes the last one off: three lines
        // of height 15 with spacing 2 bring y to 51 and return 49.
        y += line.height() + extraSpacing;
        ++lines;
        // A text that ends exactly on the last allowed line is left whole; only one that goes on
        // past it is cut.
        if (lines == maxLines && line.textStart() + line.textLength() < text.size()) {
            elidedFrom = line.textStart();
            break;
        }
    }
    layout.endLayout();
    if (painter) {
        painter->setPen(color);
        if (elidedFrom < 0) {
            layout.draw(painter, origin);
        } else {
            for (int at = 0; at < layout.lineCount() - 1; ++at)
                layout.lineAt(at).draw(painter, origin);
            // The last line is cut with an ellipsis; its highlights give way to the cut.
            const QTextLine last = layout.lineAt(layout.lineCount() - 1);
            // All the text from the last line's start is elided, not the line alone, which would
            // fit the width and get no ellipsis. simplified() turns line breaks into spaces,
            // keeping the rest on one line.
            const QString rest = metrics.elidedText(text.mid(elidedFrom).simplified(), Qt::ElideRight, width);
            painter->setFont(font);
            // drawText places the baseline, while the line's y is its top, hence the ascent.
            painter->drawText(QPointF(origin.x(), origin.y() + last.y() + metrics.ascent()), rest);
        }
    }
    return lines > 0 ? y - extraSpacing : 0;
}

} // namespace

// Both colours are fixed rather than taken from the palette, so the excerpt's matches look the
// same in a light, dark or selected row.
const QColor ReadingListDelegate::highlightBackground = QColor::fromRgbF(1.0f, 0.86f, 0.46f, 1.0f);
const QColor ReadingListDelegate::highlightText = QColor::fromRgbF(0.19f, 0.12f, 0.03f, 1.0f);

ReadingListDelegate::ReadingListDelegate(const ReadingListModel &rows, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rows(rows)
{
}

void ReadingListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The style draws only the panel behind the row; the texts are left to layoutRow.
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
    // layoutRow changes the font and pen of a painter that belongs to the caller.
    painter->save();
    layoutRow(painter, option, index);
    painter->restore();
}

QSize ReadingListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The height depends on how the texts wrap in this width, so it holds for that width only.
    return QSize(option.rect.width(), layoutRow(nullptr, option, index));
}

int ReadingListDelegate::layoutRow(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Entry &entry = m_rows.entries().at(index.row());
    const bool active = index.data(ReadingListModel::ActiveRole).toBool();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette &palette = option.palette;
    // On a selected row both colours become the highlighted text colour, to stay legible on the
    // selection.
    const QColor primary = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor secondary = palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
    // A row 200 wide leaves 180 for the texts; one 30 wide would leave 10 and is laid out at 40
    // instead.
    const qreal width = std::max(40, option.rect.width() - 2 * horizontalPadding);
    const QPointF origin(option.rect.left() + horizontalPadding, option.rect.top() + verticalPadding);
    qreal y = 0;

    // Meta line: the shelf, and the date at the trailing edge.
    QFont meta = systemFont(10, QFont::Medium);
    const QFontMetricsF metaMetrics(meta);
    if (painter) {
        painter->setFont(meta);
        painter->setPen(active || selected ? primary : m_accent);
        const QString shelf = m_copy[CopyKey(raw(entry.shelf))];
        painter->drawText(QPointF(origin.x(), origin.y() + metaMetrics.ascent()), shelf);
        if (!entry.date.isEmpty()) {
            painter->setPen(secondary);
            const qreal dateWidth = metaMetrics.horizontalAdvance(entry.date);
            painter->drawText(QPointF(origin.x() + width - dateWidth, origin.y() + metaMetrics.ascent()), entry.date);
        }
    }
    // Counted with or without a painter; inside the block above, it would make the measured row
    // shorter than the drawn one.
    y += metaMetrics.height() + spacing;

    y += drawWrapped(
        painter, entry.title, systemFont(15, QFont::DemiBold), primary, width, 2, 0, origin + QPointF(0, y));

    if (entry.searchSnippet) {
        const HighlightedSnippet snippet = HighlightedSnippet::from(*entry.searchSnippet);
        QList<QTextLayout::FormatRange> formats;
        // The spans count from the start of snippet.text, the text laid out below. Their heavier
        // weight widens the words and can move a line break, so the formats are passed when
        // measuring too.
        for (const HighlightedSnippet::Span &span : snippet.spans) {
            QTextCharFormat format;
            format.setBackground(highlightBackground);
            format.setForeground(highlightText);
            format.setFontWeight(QFont::DemiBold);
            formats.append({int(span.start), int(span.length), format});
        }
        y += spacing;
        y += drawWrapped(painter, snippet.text, systemFont(12, QFont::Normal), secondary, width, 3, lineSpacing,
            origin + QPointF(0, y), formats);
    } else if (!entry.summary.isEmpty() && entry.summary != entry.title) {
        y += spacing;
        y += drawWrapped(painter, entry.summary, systemFont(12, QFont::Normal), secondary, width, 2, lineSpacing,
            origin + QPointF(0, y));
    }
    // Rounded up so that a fraction of a pixel is not cut from the last line: a y of 58.3 gives 59
    // + 12 = 71.
    return int(std::ceil(y)) + 2 * verticalPadding;
}

} // namespace nvl
