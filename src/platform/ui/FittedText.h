#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace nvl {

// How a text fits a width: the scale its font is drawn at and the lines drawn.
struct FittedTextLayout
{
    // 1, or less when the text was shrunk to fit; never below the minimum scale.
    qreal scale = 1;
    // The lines as drawn, at most the maximum number; none for an empty text or a
    // width of zero or less.
    QStringList lines;
    // The last line ends in an ellipsis because even the minimum scale was too large.
    bool elided = false;

    bool operator==(const FittedTextLayout &) const = default;
};

// Plain text in at most a given number of lines (one unless set) that shrinks, down
// to a minimum scale, before it is cut short with an ellipsis. The font's letter
// spacing counts (setLetterSpacing, absolute spacing) and shrinks with the text.
// Lines are leading aligned; the widget is as tall as its lines are at full size, and
// shrunk text sits in the middle of that height.
class FittedText final : public QWidget
{
    Q_OBJECT

public:
    explicit FittedText(const QString &text = {}, QWidget *parent = nullptr);

    // The fitting itself: `text` in `font` into `width`, wrapped into at most
    // `maximumLines` lines, at the largest scale from 1 down to `minimumScale` that
    // fits, else at the minimum scale with the last line elided.
    static FittedTextLayout fit(
        const QString &text, const QFont &font, qreal width, int maximumLines, qreal minimumScale);
    // `font` with a letter spacing of `spacing` device-independent pixels.
    static QFont spacedFont(QFont font, qreal spacing);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    int maximumLines() const { return m_maximumLines; }
    void setMaximumLines(int lines);
    qreal minimumScale() const { return m_minimumScale; }
    void setMinimumScale(qreal scale);
    qreal letterSpacing() const { return m_letterSpacing; }
    void setLetterSpacing(qreal spacing);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The fitting at the widget's present width.
    FittedTextLayout layout() const;
    // The font drawn with at scale 1: the widget's font with the letter spacing.
    QFont drawnFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void textChanged();

    QString m_text;
    int m_maximumLines = 1;
    qreal m_minimumScale = 1;
    qreal m_letterSpacing = 0;
    QColor m_color;
};

} // namespace nvl
