#pragma once

#include "model/Copy.h"
#include "model/find/BodyFind.h"
#include "platform/ui/Appearance.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QLineEdit;
class QToolButton;

namespace nvl {

// The find-in-article row above the reader: a field, the count of matches and the
// previous, next and close buttons. It only shows the model's find state and reports
// what the reader did; the workspace passes the reports on to the model.
class ArticleFindBar final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 44;

    explicit ArticleFindBar(QWidget *parent = nullptr);

    std::function<void(const QString &)> onQueryEdited;
    std::function<void(bool forward)> onAdvance;
    std::function<void()> onClose;

    void setFind(const BodyFind &find, const Copy &copy, ColorScheme scheme);

    // The text of the count label for `result`: "3 / 12", or the copy's no-match text.
    static QString countText(const ArticleFindResult &result, const Copy &copy);

    // An edit of the field from `before` to `after`, kept within `limit` user-perceived
    // characters: what the edit inserted is cut between two characters so the whole
    // fits, and refused when the rest already fills the field. `cursor` is where the
    // insertion now ends, or -1 when the edit stands as it is.
    struct LimitedEdit
    {
        QString text;
        qsizetype cursor = -1;

        bool operator==(const LimitedEdit &) const = default;
    };
    static LimitedEdit limitEdit(const QString &before, const QString &after, qsizetype limit);

    QLineEdit &field() const { return *m_field; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTexts(const Copy &copy);

    QLabel *m_symbol = nullptr;
    QLineEdit *m_field = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_close = nullptr;
    ColorScheme m_scheme = ColorScheme::light;
    // The query the field last showed, the start of the next edit.
    QString m_shownQuery;
    // What the texts and symbols were last drawn for; they are redrawn only on a change.
    std::optional<std::pair<Language, ColorScheme>> m_drawnFor;
};

} // namespace nvl
