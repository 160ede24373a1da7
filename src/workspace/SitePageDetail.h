#pragma once

#include "library/Language.h"
#include "library/Shelf.h"
#include "model/Copy.h"
#include "platform/Url.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace nvl {

class LinkedContentView;

// The main pane for a selected site page: a header bar with the shelf's title and a
// menu of its pages (only when the shelf has two or more), then the page itself in an
// embedded preview surface. The surface belongs to its address: another page, shelf or
// language gives a fresh one (new web view, empty history); the same address keeps it.
class SitePageDetail final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int headerHeight = 42;
    static constexpr int headerPadding = 18;

    explicit SitePageDetail(QWidget *parent = nullptr);

    // Shows page `index` of `shelf`, which the caller has checked is in range.
    void showPage(Shelf shelf, int index, Language language, const Copy &copy);

    // The page menu's action: the index of the chosen page of the shown shelf.
    std::function<void(int index)> onChoosePage;

    LinkedContentView *preview() const;
    const std::optional<Url> &address() const { return m_address; }
    QToolButton *pageMenuButton() const { return m_pageButton; }
    QMenu *pageMenu() const { return m_menu; }
    QWidget *header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeMenu(Shelf shelf, const Copy &copy);
    void placeParts();

    QWidget *m_header = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_pageButton = nullptr;
    QMenu *m_menu = nullptr;
    QWidget *m_divider = nullptr;
    QPointer<LinkedContentView> m_preview;
    std::optional<Url> m_address;
    std::optional<std::pair<Shelf, Language>> m_menuFor;
};

} // namespace nvl
