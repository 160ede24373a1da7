#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace nvl {

class DesktopAudio;
class ReaderModel;

// The thin row below the content while the audio service has something loaded: what
// plays (a track or a narrated article) with play/pause and stop. It keeps no state of
// its own and follows the service's reports.
class DesktopPlaybackBar final : public QWidget
{
    Q_OBJECT

public:
    DesktopPlaybackBar(DesktopAudio &audio, ReaderModel &model, QWidget *parent = nullptr);

    QToolButton *playPauseButton() const { return m_playPause; }
    QToolButton *stopButton() const { return m_stop; }
    QLabel *titleLabel() const { return m_title; }

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showState();

    DesktopAudio &m_audio;
    ReaderModel &m_model;
    QLabel *m_kind = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_playPause = nullptr;
    QToolButton *m_stop = nullptr;
};

} // namespace nvl
