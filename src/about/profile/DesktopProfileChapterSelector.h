#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QGridLayout;

namespace nvl {

// The row of numbered chapter buttons that heads a pinned visual: a rule, the number and
// the title of each chapter side by side (two to a row at accessibility text sizes). The
// selected one has a white rule and white text and is checked; choosing one calls `select`
// at once.
class DesktopProfileChapterSelector final : public QWidget
{
    Q_OBJECT

public:
    // Buttons are named "about-" + `word` + "-step-" + index.
    DesktopProfileChapterSelector(const QStringList &titles, int selected, const QString &word,
        std::function<void(int)> select, QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    int columns() const { return m_columns; }
    QAbstractButton *button(int index) const { return m_buttons.value(index); }

private:
    QList<QAbstractButton *> m_buttons;
    std::function<void(int)> m_select;
    int m_selected = -1;
    int m_columns;
};

} // namespace nvl
