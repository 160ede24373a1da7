#include "platform/ui/FittedText.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace nvl {

namespace {

struct Wrapped
{
    QStringList lines;
    // Where each line starts in the text.
    QList<int> starts;
    bool fits = false;
};

// `text` wrapped at `width` (unscaled font units) into at most `maximumLines` lines.
Wrapped wrap(const QString &text, const QFont &font, qreal width, int maximumLines)
{
    Wrapped result;
    if (maximumLines == 1) {
        result.lines = QStringList {text};
        result.starts = {0};
        result.fits = QFontMetricsF(font).horizontalAdvance(text) <= width;
        return result;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    bool tooWide = false;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (line.naturalTextWidth() > width)
            tooWide = true;
        result.starts.append(line.textStart());
        result.lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    result.fits = !tooWide && result.lines.size() <= maximumLines;
    return result;
}

QString oneLine(QString text)
{
    text.replace(u'\n', u' ');
    text.replace(QChar::LineSeparator, u' ');
    text.replace(QChar::ParagraphSeparator, u' ');
    return text;
}

} // namespace

FittedText::FittedText(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(text);
}

FittedTextLayout FittedText::fit(
    const QString &text, const QFont &font, qreal width, int maximumLines, qreal minimumScale)
{
    FittedTextLayout result;
    if (text.isEmpty() || !(width > 0))
        return result;
    maximumLines = std::max(maximumLines, 1);
    if (!(minimumScale > 0) || minimumScale > 1)
        minimumScale = 1;
    const QString source = maximumLines == 1 ? oneLine(text) : text;

    Wrapped whole = wrap(source, font, width, maximumLines);
    if (whole.fits) {
        result.lines = whole.lines;
        return result;
    }
    Wrapped smallest = wrap(source, font, width / minimumScale, maximumLines);
    if (!smallest.fits) {
        // Even the smallest text is too long: the lines that fit, and the rest of the
        // text cut short on the last of them.
        const qreal room = width / minimumScale;
        result.scale = minimumScale;
        result.elided = true;
        const int kept = std::min<int>(maximumLines - 1, int(smallest.lines.size()) - 1);
        result.lines = smallest.lines.mid(0, std::max(kept, 0));
        const QString rest = oneLine(source.mid(kept > 0 ? smallest.starts[kept] : 0)).trimmed();
        result.lines.append(QFontMetricsF(font).elidedText(rest, Qt::ElideRight, room));
        return result;
    }
    if (maximumLines == 1) {
        // One line shrinks in proportion to its width.
        const qreal natural = QFontMetricsF(font).horizontalAdvance(source);
        result.scale = std::clamp(width / natural, minimumScale, qreal(1));
        result.lines = smallest.lines;
        return result;
    }
    // Several lines rewrap as they shrink: the largest scale that fits, to a thousandth.
    qreal fitting = minimumScale;
    qreal tooLarge = 1;
    Wrapped best = smallest;
    while (tooLarge - fitting > 0.001) {
        const qreal middle = (fitting + tooLarge) / 2;
        Wrapped tried = wrap(source, font, width / middle, maximumLines);
        if (tried.fits) {
            fitting = middle;
            best = std::move(tried);
        } else {
            tooLarge = middle;
        }
    }
    result.scale = fitting;
    result.lines = best.lines;
    return result;
}

QFont FittedText::spacedFont(QFont font, qreal spacing)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

void FittedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    textChanged();
}

void FittedText::setMaximumLines(int lines)
{
    lines = std::max(lines, 1);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    textChanged();
}

void FittedText::setMinimumScale(qreal scale)
{
    scale = std::clamp(scale, qreal(0.01), qreal(1));
    if (scale == m_minimumScale)
        return;
    m_minimumScale = scale;
    update();
}

void FittedText::setLetterSpacing(qreal spacing)
{
    if (spacing == m_letterSpacing)
        return;
    m_letterSpacing = spacing;
    textChanged();
}

void FittedText::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

FittedTextLayout FittedText::layout() const
{
    return fit(m_text, drawnFont(), width(), m_maximumLines, m_minimumScale);
}

QFont FittedText::drawnFont() const
{
    return spacedFont(font(), m_letterSpacing);
}

QSize FittedText::sizeHint() const
{
    const QFontMetricsF metrics(drawnFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(oneLine(m_text)))), int(std::ceil(metrics.height())));
}

QSize FittedText::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(QFontMetricsF(drawnFont()).height())));
}

bool FittedText::hasHeightForWidth() const
{
    return m_maximumLines > 1;
}

int FittedText::heightForWidth(int width) const
{
    const FittedTextLayout fitted = fit(m_text, drawnFont(), width, m_maximumLines, m_minimumScale);
    const qsizetype lines = std::max<qsizetype>(fitted.lines.size(), 1);
    return int(std::ceil(lines * QFontMetricsF(drawnFont()).lineSpacing()));
}

void FittedText::paintEvent(QPaintEvent *)
{
    const FittedTextLayout fitted = layout();
    if (fitted.lines.isEmpty() || height() <= 0)
        return;
    const QFont font = drawnFont();
    const QFontMetricsF metrics(font);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
    painter.setFont(font);
    const qreal fullHeight = fitted.lines.size() * metrics.lineSpacing();
    const qreal top = (height() - fullHeight * fitted.scale) / 2;
    painter.translate(0, std::max<qreal>(top, 0));
    painter.scale(fitted.scale, fitted.scale);
    qreal baseline = metrics.ascent();
    for (const QString &line : fitted.lines) {
        painter.drawText(QPointF(0, baseline), line);
        baseline += metrics.lineSpacing();
    }
}

void FittedText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        textChanged();
}

void FittedText::textChanged()
{
    updateGeometry();
    update();
}

} // namespace nvl
