#pragma once

#include <QWidget>

class QLabel;

namespace nvl {

// The reader pane's loading state: a line saying the article is being opened, centred on
// the paper, shown while the web engine starts for the first article of a session and
// that article's page loads. It is drawn once and never animates: the window composes
// every repaint through software OpenGL once a web view is in it, which would slow the
// page it waits for. The engine holds the main thread while it starts, so the state must
// reach the screen before: `painted` is announced, after the paint pass that drew the
// state has ended, each time the state is drawn.
class ReaderLoading final : public QWidget
{
    Q_OBJECT

public:
    explicit ReaderLoading(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;

Q_SIGNALS:
    void painted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColour();

    QLabel *m_caption = nullptr;
    bool m_announcing = false;
};

} // namespace nvl
