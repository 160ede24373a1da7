#pragma once

#include "audio/DesktopAudio.h"
#include "library/Language.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;

namespace nvl {

// One row of the playlist: number, cover, title and artist, and a symbol at the end.
// The whole row answers clicks; it is checked (selected) while its track is loaded.
class DesktopMusicTrackRow final : public QAbstractButton
{
    Q_OBJECT

public:
    DesktopMusicTrackRow(const DesktopMusicTrack &track, qsizetype number, const QString &folder, QWidget *parent);

    const DesktopMusicTrack &track() const { return m_track; }
    // Current: the row of the loaded track; sounding: music plays.
    void showState(bool current, bool sounding);
    // The symbol at the end of the row ("waveform", "checkmark" or "play").
    const QString &symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int coverSide = 45;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Checked follows the loaded track, never a click.
    void nextCheckState() override { }

private:
    void drawSymbol();

    DesktopMusicTrack m_track;
    QLabel *m_title = nullptr;
    QLabel *m_symbolLabel = nullptr;
    QString m_symbol;
};

// The playlist: its heading and count, then a row for every playable track in catalogue
// order, each followed by a divider. Shuffle never reorders it.
class DesktopMusicQueue final : public QWidget
{
    Q_OBJECT

public:
    DesktopMusicQueue(DesktopAudio &audio, Language language, QWidget *parent = nullptr);

    // Marks the loaded track's row and what its symbol shows.
    void render();

    const QList<DesktopMusicTrackRow *> &rows() const { return m_rows; }
    QLabel *headingLabel() const { return m_heading; }
    QLabel *countLabel() const { return m_count; }

private:
    DesktopAudio &m_audio;
    QLabel *m_heading = nullptr;
    QLabel *m_count = nullptr;
    QList<DesktopMusicTrackRow *> m_rows;
};

} // namespace nvl
