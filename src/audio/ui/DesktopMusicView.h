#pragma once

#include "audio/DesktopAudio.h"
#include "library/Language.h"

#include <QScrollArea>
#include <QString>

class QBoxLayout;
class QLabel;

namespace nvl {

class DesktopMusicPlayback;
class DesktopMusicQueue;
class DesktopRecordSleeve;

// The music page: a masthead, the loaded track on its record sleeve with the playback
// panel beside or below it, the playlist, and a footer; without a playable track, an
// empty panel in their place. The page holds no state of its own: it shows the audio
// service as it is and every control calls one service operation, so leaving and
// reopening the page never touches playback.
class DesktopMusicView final : public QScrollArea
{
    Q_OBJECT

public:
    DesktopMusicView(DesktopAudio &audio, Language language, QWidget *parent = nullptr);
    ~DesktopMusicView() override;

    Language language() const { return m_language; }
    // Every text on the page follows the interface language.
    void setLanguage(Language language);

    // The column's widest and the narrowest it can be with the sleeve beside the panel.
    static constexpr int columnMaximum = 1000;
    static constexpr int sleeveBesideWidth = 286;
    static constexpr int panelMinimum = 250;
    static constexpr int sideBySideMinimum = sleeveBesideWidth + 30 + panelMinimum;

    // Seconds as minutes and two-digit seconds ("1:01"); not finite or negative is 0:00.
    static QString time(double seconds);
    // Artist and album joined with " · ", without empty parts or an album equal to the artist.
    static QString byline(const DesktopMusicTrack &track);
    // A playlist number: at least two digits ("01", "100").
    static QString number(qsizetype value);
    // The first playlist's title and description in `language` (English when it has no
    // text in it), or the page's words "Playlist" and the introduction.
    static DesktopMusicCatalog::Playlist::Translation playlistTexts(
        const DesktopMusicCatalog &catalog, Language language);
    // The footer: the author's name and the website's host in capitals.
    static QString footerText();

    // The parts, for tests; null when the state does not show them.
    DesktopRecordSleeve *sleeve() const { return m_sleeve; }
    DesktopMusicPlayback *playback() const { return m_playback; }
    DesktopMusicQueue *queue() const { return m_queue; }
    QWidget *emptyPanel() const { return m_empty; }
    QWidget *column() const { return m_column; }
    // Whether the sleeve stands beside the playback panel (else above it).
    bool sideBySide() const;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    QWidget *masthead();
    QWidget *emptyContent();
    QWidget *trackSection();
    QWidget *footer();
    void arrange();
    void render();
    void applyColours();

    DesktopAudio &m_audio;
    Language m_language;
    // Whether the page was built with a loaded track: the one change of the service's
    // state that changes the page's parts.
    bool m_builtWithTrack = false;
    QWidget *m_page = nullptr;
    QWidget *m_column = nullptr;
    // The parts of the page built last; null where the state does not show them.
    QWidget *m_empty = nullptr;
    QBoxLayout *m_arrangementLayout = nullptr;
    DesktopRecordSleeve *m_sleeve = nullptr;
    DesktopMusicPlayback *m_playback = nullptr;
    DesktopMusicQueue *m_queue = nullptr;
    QLabel *m_offlineSymbol = nullptr;
    QLabel *m_emptySymbol = nullptr;
};

} // namespace nvl
