#pragma once

#include "library/Language.h"
#include "library/PairText.h"
#include "platform/Clock.h"
#include "platform/ui/FittedText.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

namespace nvl {

class OnScreenWatch;
class ScenePhaseWatch;

// The hero's line of five short phrases about the author's work, each erased character by
// character and replaced by the next, typewriter fashion, with a thin cursor. It runs only
// while the page's motion is on, its window is active and it is on screen; otherwise it
// shows the first phrase, still, and whenever it starts again it starts from the first
// phrase. Characters are user-perceived characters. The waits go through the clock, so
// tests drive the cycle with ManualClock.
class DesktopProfileRoleLine final : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds holdTime {2100};
    static constexpr std::chrono::milliseconds eraseStep {40};
    static constexpr std::chrono::milliseconds pauseTime {200};
    static constexpr std::chrono::milliseconds typeStep {72};
    // A long phrase shrinks to this share of its size before it is cut short.
    static constexpr qreal minimumScale = 0.67;

    // `clock` times the cycle and must outlive the line. The phrases are translated by the
    // bundle's table, or by `translations` when given (it must outlive the line).
    DesktopProfileRoleLine(Language language, bool paused, Clock &clock = Clock::system(), QWidget *parent = nullptr,
        const PairTable *translations = nullptr);
    ~DesktopProfileRoleLine() override;

    // The five phrases in `language`, through the about page's translations.
    static QStringList phrases(Language language);
    static QStringList phrases(Language language, const PairTable &translations);

    Language language() const { return m_language; }
    void setLanguage(Language language);
    bool isPaused() const { return m_paused; }
    // Set while the page's motion is paused (by the reader or by reduce motion).
    void setPaused(bool paused);

    // Not paused, on screen and in the active window.
    bool runs() const;
    // The partial phrase while the line runs, else the first phrase in full.
    QString shownText() const;
    bool showsCursor() const { return runs(); }
    // How the shown text fits the line's present width.
    FittedTextLayout textLayout() const;
    QFont textFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void conditionsChanged();
    void startCycle();
    void wait(std::chrono::milliseconds delay, void (DesktopProfileRoleLine::*next)());
    void erase();
    void eraseOne();
    void typeNext();
    void type();
    void typeOne();
    void showCharacters(qsizetype characters);
    qreal textRoom() const;

    QStringList currentPhrases() const;

    Language m_language;
    bool m_paused;
    Clock &m_clock;
    const PairTable *m_translations;
    ScenePhaseWatch *m_phase;
    OnScreenWatch *m_onScreen;
    // The language and whether the line runs: a change of either starts the cycle again.
    QString m_cycleKey;
    std::optional<QString> m_visibleText;
    // The cycle under way: its phrases, read once at its start, the phrase on the line
    // and how many of its characters show.
    QStringList m_phrases;
    int m_index = 0;
    qsizetype m_characters = 0;
    std::unique_ptr<Clock::Timer> m_wait;
};

} // namespace nvl
