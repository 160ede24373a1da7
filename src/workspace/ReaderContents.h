#pragma once

#include "library/Heading.h"
#include "model/Copy.h"
#include "platform/ui/Appearance.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

namespace nvl {

class ReaderContentsState;

// The article contents list: a header with the pin and hide buttons, a search field for
// long articles, and one row for the chapter list (when there is one) and for each
// heading. Shown as a column beside the article and as a drawer over the workspace; the
// workspace passes new values on every change of the model.
class ReaderContents final : public QWidget
{
    Q_OBJECT

public:
    // The id of the chapters row, also the id of the chapters section on the page.
    static inline const QString chaptersId = QStringLiteral("offline-chapters");
    // Articles with at least this many headings get a search field.
    static constexpr int searchThreshold = 12;

    // The smallest level among `headings`; 2 when there are none.
    static int baseLevel(const QList<Heading> &headings);
    // How far a heading is indented: 0 to 2 steps below the base level.
    static int depth(int level, int baseLevel);
    // The headings whose titles contain `query` as typed, in any letter case; all for an
    // empty query.
    static QList<Heading> filtered(const QList<Heading> &headings, const QString &query);
    // The left inset of a row at `depth`.
    static int leftInset(int depth) { return 8 + 9 * depth; }

    // `state` must outlive the list. As a drawer the hide button also answers Escape
    // (through the workspace's one Escape handler).
    ReaderContents(ReaderContentsState &state, bool isDrawer, QWidget *parent = nullptr);
    ~ReaderContents() override;

    // The values of one update. A new list of heading ids clears the search text.
    void setContents(
        const QList<Heading> &headings, bool hasChapters, const std::optional<QString> &selected, const Copy &copy);
    void setScheme(ColorScheme scheme);

    bool isDrawer() const { return m_isDrawer; }
    QString query() const { return m_query; }

    // Called by the hide button.
    std::function<void()> onClose;
    // Called with a row's id when it is chosen, before the state hears of the choice.
    std::function<void(const QString &id)> onJump;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildHeader();
    void showHeader();
    void setQuery(const QString &query);
    void rebuildRows();
    void choose(const QString &id);

    ReaderContentsState &m_state;
    const bool m_isDrawer;
    QList<Heading> m_headings;
    bool m_hasChapters = false;
    std::optional<QString> m_selected;
    Copy m_copy;
    ColorScheme m_scheme = ColorScheme::light;
    QString m_query;
    bool m_shown = false; // the first values have been shown

    QLabel *m_title = nullptr;
    QToolButton *m_pin = nullptr;
    QToolButton *m_hide = nullptr;
    QWidget *m_searchRow = nullptr;
    QLineEdit *m_search = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
};

} // namespace nvl
