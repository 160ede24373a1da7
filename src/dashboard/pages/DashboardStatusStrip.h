#pragma once

#include <QString>
#include <QWidget>

namespace nvl {

// The container of the status strip ("dashboard-report-status"): assistive technology
// reads it as one group, named by its accessible name, whose value is the status word
// ("loading", "cached", "fallback" or "ready"); its lines stay reachable inside it.
class DashboardStatusStrip final : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardStatusStrip(QWidget *parent = nullptr);

    const QString &statusWord() const { return m_statusWord; }
    void setStatusWord(const QString &word);

private:
    QString m_statusWord;
};

// A small indeterminate spinner in one colour; it stands still under reduce motion.
class DashboardSpinner final : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardSpinner(int diameter, QWidget *parent = nullptr);

    void setColor(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QColor m_colour;
    int m_angle = 0;
    int m_timer = 0;
};

} // namespace nvl
