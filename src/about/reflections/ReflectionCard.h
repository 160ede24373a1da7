#pragma once

#include "library/Entry.h"
#include "library/Language.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace nvl {

// The colours a reflection card is drawn in.
struct ReflectionCardColors
{
    QColor accent;
    QColor ink;
    QColor muted;
    // The featured card's fill and border.
    QColor surface;
    QColor border;
};

// One reflection card laid out for a width: the row of the primary category and the
// arrow, the title wrapped onto as many lines as it needs, and the summary (none when
// empty) on at most four lines for the featured card and three for the others. Every
// text is plain text; a word longer than the width breaks anywhere. The list measures
// rows with it and paints the rows in view with it, so a card is laid out only when it
// is measured or seen.
class ReflectionCardLayout
{
public:
    static constexpr int featuredPadding = 25;
    static constexpr int featuredVerticalPadding = 28;
    static constexpr int rowVerticalPadding = 24;
    static constexpr int summaryLineSpacing = 4;
    static constexpr int symbolSize = 10;
    static constexpr qreal focusWidth = 2;
    static constexpr qreal focusRadius = 6;

    ReflectionCardLayout(const Entry &entry, bool featured, Language language, int width);
    ~ReflectionCardLayout();

    // The card's full height, padding included.
    int height() const { return m_height; }
    int titleLineCount() const;
    // Lines of summary shown (0 for an empty summary).
    int summaryLineCount() const { return m_summaryLines; }
    const QFont &titleFont() const { return m_titleFont; }

    // Draws the texts and the arrow (not the featured background) with the card's top
    // left at `origin`.
    void paint(QPainter &painter, const QPointF &origin, const ReflectionCardColors &colors) const;

    static QFont categoryFont();
    static QFont titleFont(Language language, bool featured);
    static QFont summaryFont();

    // A card is one element for assistive technology: named by the title, described by
    // the category and the summary.
    static QString accessibleDescription(const Entry &entry);
    // The ring around the card the keyboard is on, inside `bounds`.
    static void paintFocus(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &accent);

private:
    const Entry &m_entry;
    bool m_featured;
    int m_width;
    QFont m_titleFont;
    QString m_category;
    std::unique_ptr<QTextLayout> m_title;
    std::unique_ptr<QTextLayout> m_summary;
    int m_summaryLines = 0;
    // The last summary line, shortened with an ellipsis when the summary goes on.
    QString m_summaryTail;
    qreal m_categoryHeight = 0;
    qreal m_titleTop = 0;
    qreal m_summaryTop = 0;
    int m_height = 0;
};

// The featured reflection's card: a rounded surface with the contour drawing faintly
// behind the texts and a hairline border, the whole card one button.
class ReflectionFeaturedCard final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 10;
    static constexpr qreal contourOpacity = 0.12;

    ReflectionFeaturedCard(Entry entry, Language language, ReflectionCardColors colors, QWidget *parent = nullptr);

    const Entry &entry() const { return m_entry; }
    void setColors(const ReflectionCardColors &colors);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Return and Enter open the card too, as they do a card of the list.
    void keyPressEvent(QKeyEvent *event) override;

private:
    Entry m_entry;
    Language m_language;
    ReflectionCardColors m_colors;
};

} // namespace nvl
