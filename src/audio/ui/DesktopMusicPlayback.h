#pragma once

#include "audio/DesktopAudio.h"
#include "library/Language.h"

#include <QAbstractButton>
#include <QWidget>
#include <optional>

class QLabel;
class QSlider;
class QToolButton;

namespace nvl {

// The music page's playback panel for the loaded track: status, title, byline, the
// progress slider with its times, the transport row and the error line. It keeps no
// state of its own: render() shows the service as it is now, and every control calls
// one service operation. The page's palette carries the music accent as its link colour.
class DesktopMusicPlayback final : public QWidget
{
    Q_OBJECT

public:
    DesktopMusicPlayback(DesktopAudio &audio, Language language, QWidget *parent = nullptr);

    // Shows the service's state; the symbols are drawn again only when what they show
    // changed (the clock reports four times a second while music plays).
    void render();
    // The palette changed: the symbols are drawn again.
    void restyle();

    QLabel *statusLabel() const { return m_statusText; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *bylineLabel() const { return m_byline; }
    QSlider *progress() const { return m_progress; }
    QLabel *elapsedLabel() const { return m_elapsed; }
    QLabel *durationLabel() const { return m_duration; }
    QAbstractButton *playButton() const { return m_play; }
    QToolButton *shuffleButton() const { return m_shuffle; }
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QToolButton *repeatButton() const { return m_repeat; }
    QWidget *errorLine() const { return m_error; }

    // The slider counts milliseconds.
    static constexpr int sliderScale = 1000;

private:
    void buildControls(QWidget *row);
    void renderProgress();
    void renderSymbols();

    // What the symbols and the words beside them show.
    struct Look
    {
        bool sounding = false;
        bool shuffled = false;
        DesktopAudio::RepeatMode repeat = DesktopAudio::RepeatMode::off;
        QRgb accent = 0;
        QRgb secondary = 0;
        QRgb primary = 0;
        qreal devicePixelRatio = 1;
        bool operator==(const Look &) const = default;
    };

    DesktopAudio &m_audio;
    const Language m_language;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_byline = nullptr;
    QSlider *m_progress = nullptr;
    QLabel *m_elapsed = nullptr;
    QLabel *m_duration = nullptr;
    QToolButton *m_shuffle = nullptr;
    QToolButton *m_previous = nullptr;
    QAbstractButton *m_play = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_repeat = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorSymbol = nullptr;
    std::optional<Look> m_shownLook;
};

} // namespace nvl
