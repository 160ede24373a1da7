#pragma once

#include "home/landing/LandingFonts.h"
#include "home/landing/LandingText.h"
#include "platform/ui/TextStyles.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <QPalette>
#include <QString>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>

namespace nvl {

// The small pieces the pinned chapters of the about page share: the page's palette and
// type, the chapter numbers and overlines, and a block with the page's rule along an edge.
namespace DesktopProfileChapterKit {

inline const QColor paper(7, 7, 7);
inline const QColor primaryInk(245, 245, 243);
inline const QColor secondaryInk(255, 255, 255, 173);
inline const QColor ruleInk(255, 255, 255, 41);

bool accessibilitySize();
// A text style's font at the present text size.
QFont styleFont(TextStyle style, QFont::Weight weight, LandingFonts::Design design = LandingFonts::Design::standard,
    qreal spacing = 0);
// A fixed point size that grows with the body text.
QFont pointFont(qreal points, QFont::Weight weight, LandingFonts::Design design = LandingFonts::Design::standard,
    qreal spacing = 0);
// Plain text (content is never read as markup) that lets clicks through.
QLabel *label(const QString &text, const QFont &font, const QColor &ink, bool wrap, QWidget *parent);
// label() on one line, as a KeptTextLabel.
QLabel *keptLabel(const QString &text, const QFont &font, const QColor &ink, QWidget *parent);
// label() wrapped with `lineSpacing` of extra space between its lines, as a SpacedTextLabel.
QLabel *spacedLabel(const QString &text, const QFont &font, const QColor &ink, qreal lineSpacing, QWidget *parent);
// The pinned chapters' running text: 17 points of secondary ink, wrapped, with 5 points of
// extra space between its lines.
QLabel *bodyText(const QString &text, QWidget *parent);
// The column of a chapter row's texts, at the top of `row` with `padding` above and below
// it: the height the row has beyond its texts stays below them. The column stands in the
// row as one item aligned to the top, which gets the height its texts need at the row's
// width; a top alignment of the row's own layout gives them only their size hints, too
// short for a wrapped text.
QVBoxLayout *rowColumn(QWidget *row, int padding);
// Sets `label` up as label() does.
void setUpLabel(QLabel *label, const QString &text, const QFont &font, const QColor &ink, bool wrap);
// Colours `widget`'s text `ink`, in a button too.
void setInk(QWidget *widget, const QColor &ink);
// `palette` with its text roles (in a button too) in `ink`, as setInk() sets them.
QPalette inked(QPalette palette, const QColor &ink);
// Two digits at least: 1 gives "01", 12 gives "12".
QString chapterNumber(int number);
// The small monospaced overline over a row.
QLabel *chapterOverline(const QString &text, QWidget *parent);

// A one-line plain-text label that keeps its text laid out and shaped while its text,
// font, rectangle and alignment stay the same, and paints from that layout just as QLabel
// draws it. A pinned caption repaints on every scroll step, and a plain QLabel lays out and
// shapes its text anew each time. What it cannot draw the same way (wrapped, rich or
// multi-line text, a frame, margin or indent, a buddy, a disabled label, right or centred
// text, decorated fonts) it leaves to QLabel.
class KeptTextLabel final : public QLabel
{
public:
    explicit KeptTextLabel(QWidget *parent = nullptr);

    // How many times it has laid its text out.
    int layoutsMade() const { return m_layoutsMade; }

    // QLabel's hints, kept for each text it has shown with the present font and settings:
    // a caption that changes its text is fitted to it again, and QLabel lays the text out
    // to measure it each time.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Key
    {
        QString text;
        QFont font;
        qreal dpi = 0;
        QRect frame;
        int flags = 0;
        bool operator==(const Key &) const = default;
    };
    struct HintKey
    {
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int frame = 0;
        bool operator==(const HintKey &) const = default;
    };
    bool keeps() const;
    const std::pair<QSize, QSize> &hints() const;

    mutable HintKey m_hintKey;
    mutable QHash<QString, std::pair<QSize, QSize>> m_hints;
    Key m_key;
    QTextLayout m_layout;
    qreal m_height = 0;
    qreal m_width = 0;
    int m_layoutsMade = 0;
};

// A wrapped plain-text label with extra space between its lines, which QLabel's own layout
// cannot add: a style sheet's line-height does not reach a label. It reads to assistive
// technology as a label does, and draws the text wrapped at word boundaries (anywhere in a
// word longer than the line) in its palette's text colour.
class SpacedTextLabel final : public QLabel
{
public:
    explicit SpacedTextLabel(qreal lineSpacing, QWidget *parent = nullptr);

    qreal lineSpacing() const { return m_lineSpacing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As wide as the text on one line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text shaped for the present text and font, made again when either changes.
    const LandingText &shaped() const;

    qreal m_lineSpacing;
    mutable std::optional<LandingText> m_shaped;
};

// A block that draws the page's 1-point rule along its top or bottom edge, over its
// children's margin.
class RuledBlock final : public QWidget
{
public:
    enum class Edge { top, bottom };
    RuledBlock(Edge edge, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Edge m_edge;
};

// A pinned chapter visual: the page's paper under everything, the rule along its bottom.
// It covers itself whole, so Qt paints nothing beneath it: neither the rows it lies over
// nor the page behind them.
class VisualPanel final : public QWidget
{
public:
    explicit VisualPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace DesktopProfileChapterKit

} // namespace nvl
