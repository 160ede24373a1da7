/*
 * Fits text to a width by measuring pieces of it between the places where a line may break. The
 * text is first flattened to one line; elided() then searches its break places by halving, while
 * lines() fills line after line and hands the last one allowed to elided(). The label keeps the
 * full text apart from the fitted lines that QLabel shows. A new text, line limit, width or font
 * makes it fit the full text again, and its size hints are worked out from the full text as well.
 */
#include "dashboard/kit/DashboardTextFit.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString ellipsis = u"…"_s;

// The places in `text` where a line may break, after its first character, in order; the
// text's end last.
QList<qsizetype> breaks(const QString &text)
{
    QList<qsizetype> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > 0)
            result.append(finder.position());
    }
    // The list is thus never empty and its last entry is the text's size, which callers rely on
    // when they index it; an empty text gives just 0.
    if (result.isEmpty() || result.last() != text.size())
        result.append(text.size());
    return result;
}

// A line feed becomes a space, so it still allows a break but no longer forces one. Trimming can
// shift positions, so break places must be taken from the returned text, not from the one passed
// in.
QString oneLine(const QString &text)
{
    QString line = text;
    for (QChar &c : line) {
        if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\t')
            c = u' ';
    }
    return line.trimmed();
}

} // namespace

QString DashboardTextFit::elided(const QString &text, const QFont &font, qreal width)
{
    const QString line = oneLine(text);
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    // The last break before which the text and the mark fit, found by halving: a text
    // grows wider with every word, and snapshot labels run to thousands of characters.
    const QList<qsizetype> places = breaks(line);
    const auto fits
        = [&](qsizetype place) { return metrics.horizontalAdvance(line.left(place).trimmed() + ellipsis) <= width; };
    // low is the last place found to fit, -1 while none has, and high the first found not to. With
    // five places high starts at 4 and the first try is 1; if that fits, the next try is 2. With a
    // single place the loop does not run and the cut falls between characters.
    qsizetype low = -1;
    qsizetype high = places.size() - 1; // the text's end: known not to fit
    while (high - low > 1) {
        const qsizetype middle = (low + high) / 2;
        if (fits(places[middle]))
            low = middle;
        else
            high = middle;
    }
    if (low >= 0 && !line.left(places[low]).trimmed().isEmpty())
        return line.left(places[low]).trimmed() + ellipsis;
    // Not even the first word fits: cut between characters, as the platform does.
    return metrics.elidedText(line, Qt::ElideRight, width);
}

qreal DashboardTextFit::widestWord(const QString &text, const QFont &font)
{
    const QString line = oneLine(text);
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    qsizetype start = 0;
    for (qsizetype end : breaks(line)) {
        // A piece carries the space before its break: "one two" splits into "one " and "two".
        // Trimming keeps that space out of the width.
        widest = std::max(widest, metrics.horizontalAdvance(line.mid(start, end - start).trimmed()));
        start = end;
    }
    return widest;
}

QStringList DashboardTextFit::lines(const QString &text, const QFont &font, qreal width, int maximumLines)
{
    QStringList result;
    const QString line = oneLine(text);
    if (line.isEmpty())
        return result;
    const QFontMetricsF metrics(font);
    const QList<qsizetype> places = breaks(line);
    qsizetype start = 0;
    qsizetype next = 0;
    while (start < line.size()) {
        const QString rest = line.mid(start).trimmed();
        // The last line allowed takes all that remains, and elided() returns it whole if it fits.
        // With a limit of 1 this happens on the first pass; with 0 or less it never does.
        if (maximumLines > 0 && result.size() == maximumLines - 1) {
            result.append(elided(rest, font, width));
            break;
        }
        // The furthest break whose line fits; at least the first, elided when it alone is too wide.
        while (next < places.size() && places[next] <= start)
            ++next;
        // A valid index: the last place is the text's size, and start is still below it.
        qsizetype end = next;
        // Take "one two three" with places 4, 8 and 13: if "one two" fits but the whole does not,
        // end stops at the place 8 and the next line starts there.
        while (end + 1 < places.size()
            && metrics.horizontalAdvance(line.mid(start, places[end + 1] - start).trimmed()) <= width)
            ++end;
        const QString taken = line.mid(start, places[end] - start).trimmed();
        result.append(metrics.horizontalAdvance(taken) <= width ? taken : elided(taken, font, width));
        start = places[end];
        next = end + 1;
    }
    return result;
}

DashboardFittedLabel::DashboardFittedLabel(const QString &text, int maximumLines, QWidget *parent)
    : QLabel(parent)
    , m_maximumLines(maximumLines)
{
    setTextFormat(Qt::PlainText);
    // The shown text already holds its line feeds; with wrapping on, QLabel could break those
    // lines a second time.
    setWordWrap(false);
    setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFullText(text);
}

void DashboardFittedLabel::setFullText(const QString &text)
{
    m_fullText = text;
    setAccessibleName(text);
    // The size hints follow the full text, and refit() may leave the shown lines as they were, so
    // the layout is told here.
    updateGeometry();
    refit();
}

void DashboardFittedLabel::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    updateGeometry();
    refit();
}

QStringList DashboardFittedLabel::linesAt(int width) const
{
    const QMargins margins = contentsMargins();
    // Takes off the same insets that sizeHint() adds to the text's width; the two must agree, or
    // text given its preferred width could still wrap.
    const int room = width - margins.left() - margins.right() - 2 * margin();
    return DashboardTextFit::lines(m_fullText, font(), std::max(room, 1), m_maximumLines);
}

int DashboardFittedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    // An empty text has no lines but still gets the height of one. The line spacing is rounded up
    // after multiplying: three lines of 17.2 make 51.6, so 52.
    const qsizetype count = std::max<qsizetype>(1, linesAt(width).size());
    return int(std::ceil(QFontMetricsF(font()).lineSpacing() * qreal(count))) + margins.top() + margins.bottom()
        + 2 * margin();
}

QSize DashboardFittedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_fullText.simplified()))) + margins.left()
        + margins.right() + 2 * margin() + 1;
    return {width, heightForWidth(width)};
}

// The height is the one at the preferred width; measured at width 0, a text without a line limit
// would break at every place and demand a very tall label.
QSize DashboardFittedLabel::minimumSizeHint() const
{
    // Any width will do: the text wraps and is cut short to fit it.
    return {0, heightForWidth(sizeHint().width())};
}

void DashboardFittedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refit();
}

void DashboardFittedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font changes the measured widths even when the label keeps its size and gets no resize
    // event.
    if (event->type() == QEvent::FontChange) {
        updateGeometry();
        refit();
    }
}

void DashboardFittedLabel::refit()
{
    // Starts from the full text, not the shown one, so a label that grows wider gets back the
    // words cut earlier.
    const QString shown = linesAt(width()).join(u'\n');
    if (shown != text())
        setText(shown);
}

} // namespace nvl
