#pragma once

#include "library/Language.h"
#include "platform/ui/Appearance.h"

#include <QWidget>
#include <optional>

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

    // What the symbols and tooltips show. The clock reports the elapsed time several
    // times a second while music plays; only these inputs call for reading and drawing
    // the symbol files again.
    struct Controls
    {
        bool speaking = false;
        bool playing = false;
        QRgb ink = 0;
        ColorScheme scheme = ColorScheme::light;
        Language language = Language::en;
        qreal devicePixelRatio = 1;
        bool operator==(const Controls &) const = default;
    };

    DesktopAudio &m_audio;
    ReaderModel &m_model;
    QLabel *m_kind = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_playPause = nullptr;
    QToolButton *m_stop = nullptr;
    std::optional<Controls> m_shownControls;
};

} // namespace nvl
