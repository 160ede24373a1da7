#pragma once

#include <QWidget>

class QProgressBar;

namespace nvl {

// The reader pane's loading state: a busy indicator centred on the paper, shown while
// the web engine starts for the first article of a session and that article's page
// loads. The engine holds the main thread while it starts, so the state must reach the
// screen before: `painted` is announced, after the paint pass that drew the state has
// ended, each time the state is drawn.
class ReaderLoading final : public QWidget
{
    Q_OBJECT

public:
    explicit ReaderLoading(QWidget *parent = nullptr);

    void setAccessibleText(const QString &text);

Q_SIGNALS:
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QProgressBar *m_indicator = nullptr;
    bool m_announcing = false;
};

} // namespace nvl
