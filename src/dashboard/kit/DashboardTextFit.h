#pragma once

#include <QFont>
#include <QLabel>
#include <QString>
#include <QStringList>

namespace nvl {

// How the dashboard fits a text to its box: lines break only where the writing system
// lets a line break (between words; between the words of Thai; between Chinese
// characters), never inside a word, and a text cut short ends in "…" at such a place.
// Nothing is clipped by its box.
namespace DashboardTextFit {

// `text` on one line within `width`: whole, else up to the last break that leaves room
// for "…". A first word wider than `width` alone is cut between characters.
QString elided(const QString &text, const QFont &font, qreal width);
// The width of the widest part of `text` that no line may break inside.
qreal widestWord(const QString &text, const QFont &font);
// `text` in at most `maximumLines` lines within `width` (no limit when 0 or less); the
// last line ends in "…" when the rest does not fit, and so does a line of a single word
// wider than `width`.
QStringList lines(const QString &text, const QFont &font, qreal width, int maximumLines);

} // namespace DashboardTextFit

// A label of plain text that fits its width by DashboardTextFit::lines: as tall as its
// lines. The whole text stays its accessible name.
class DashboardFittedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit DashboardFittedLabel(const QString &text = {}, int maximumLines = 0, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    void setMaximumLines(int lines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QStringList linesAt(int width) const;
    void refit();

    QString m_fullText;
    int m_maximumLines = 0;
};

} // namespace nvl
