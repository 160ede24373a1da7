#pragma once

#include "library/Entry.h"

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace nvl {

class LandingActions;

// A compact row for one library entry: category and date, a gold bookmark while the
// entry is saved, the title, and the search excerpt or summary, over a rule. The whole
// row opens the entry; its context menu is the shared entry menu. Texts are painted as
// plain text; the saved mark and the language follow the model as it changes.
class LandingArticleRow final : public QAbstractButton
{
    Q_OBJECT
public:
    // `actions` must outlive the row.
    LandingArticleRow(const LandingActions &actions, Entry entry, QWidget *parent = nullptr);

    // One text of the meta line above the title; the category takes the link colour.
    struct MetaPart
    {
        QString text;
        bool category = false;

        bool operator==(const MetaPart &) const = default;
    };
    // The meta line of `entry`, left to right: its category, then its calendar date; a
    // middle dot stands between them only when both are there, so a book or a chapter
    // (no category) starts with its date.
    static QList<MetaPart> metaParts(const Entry &entry);

    const Entry &entry() const { return m_entry; }
    // Whether the saved mark is drawn now.
    bool showsSavedMark() const;

    // Sets the row's texts at `width` and draws them once off screen, which leaves their
    // glyphs in the glyph cache the window's paints draw from: the row's first paint,
    // called for later, then finds its texts ready.
    void prepare(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Layout;
    struct Texts;
    Layout layOut(qreal width) const;
    // The title and the body in the current language's fonts, shaped once for every
    // width the layouts ask.
    const Texts &texts() const;
    // The layout at `width` in the current language, from the few kept or laid out now.
    std::shared_ptr<const Layout> laidOut(int width) const;

    const LandingActions &m_actions;
    Entry m_entry;
    // Heights by width, for the language they were laid out in: a layout asks for the
    // same widths again and again, and setting the text is the costly part.
    mutable Language m_heightsLanguage = Language::en;
    mutable QHash<int, int> m_heights;
    // The last few layouts by width, newest first, for the language they were laid out
    // in: a layout pass asks for the height at the row's width and the paint that follows
    // draws at that same width, so the text is set once for both. A few, as the size
    // hints ask at widths of their own.
    struct KeptLayout
    {
        int width;
        std::shared_ptr<const Layout> layout;
    };
    mutable Language m_layoutsLanguage = Language::en;
    mutable QList<KeptLayout> m_layouts;
    mutable std::shared_ptr<const Texts> m_texts;
};

} // namespace nvl
