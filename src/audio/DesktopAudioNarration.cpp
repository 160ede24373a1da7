#include "audio/DesktopAudio.h"
#include "audio/DesktopNarrationText.h"
#include "library/Article.h"
#include "library/Entry.h"
#include "platform/UserDefaults.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString voiceKeyPrefix = u"desktopSpeechVoice."_s;
const QString rateKey = u"desktopSpeechRate"_s;
// Silence after each utterance, so that pieces of one article do not run together.
constexpr double pauseAfterUtterance = 0.12;

// The voice locale looked for when the listener chose no voice for a language.
QString fallbackLocale(Language language)
{
    switch (language) {
    case Language::zh:
        return u"zh-CN"_s;
    case Language::en:
        return u"en-US"_s;
    case Language::ja:
        return u"ja-JP"_s;
    case Language::ko:
        return u"ko-KR"_s;
    case Language::th:
        return u"th-TH"_s;
    case Language::vi:
        return u"vi-VN"_s;
    case Language::id:
        return u"id-ID"_s;
    }
    return u"en-US"_s;
}

// The first non-empty piece of a language tag ("en" of "en-GB").
QString primaryLanguage(const QString &tag)
{
    const QStringList pieces = tag.split(u'-', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.first();
}

} // namespace

void DesktopAudio::speak(const Entry &entry, const Article &article)
{
    if (m_mode == Mode::speech && m_speakingKey == entry.key) {
        toggle();
        return;
    }
    pauseMusic();
    endSpeech();
    publish(m_narrationError, std::optional<QString>());

    const Language language = entry.key.locale;
    const std::optional<QString> body = DesktopNarrationText::extract(article.body);
    if (!body || body->isEmpty()) {
        failNarration(DesktopMusicWord::narrationUnreadable, language);
        return;
    }
    static const QRegularExpression tag(u"<[^>]*>"_s);
    const QString spoken = QString(entry.title).remove(tag) + u"\n\n"_s + *body;
    const QStringList pieces = DesktopNarrationText::chunks(spoken);

    // The engine is made by the first narration, and a synthesiser may still be listing
    // its voices then (speech-dispatcher's take seconds): unless the voice is known
    // already, the narration starts and waits for it.
    if (m_speech && !m_speech->allListed() && !voiceIsKnown(language)) {
        m_waiting = WaitingNarration {language, pieces};
        startNarration(entry);
        return;
    }
    const std::optional<SpeechVoice> voice = voiceFor(language);
    if (!voice) {
        failNarration(DesktopMusicWord::narrationNoVoice, language);
        return;
    }
    if (pieces.isEmpty()) {
        clearPlayback();
        return;
    }
    enqueueNarration(pieces, *voice);
    startNarration(entry);
}

void DesktopAudio::enqueueNarration(const QStringList &pieces, const SpeechVoice &voice)
{
    QSet<SpeechEngine::UtteranceId> ids;
    for (const QString &piece : pieces)
        ids.insert(m_speech->enqueue({piece, voice.id, speechRate(), pauseAfterUtterance}));
    m_speechIDs = ids;
}

void DesktopAudio::startNarration(const Entry &entry)
{
    m_mode = Mode::speech;
    m_speakingKey = entry.key;
    publish(m_playbackTitle, entry.title);
    publish(m_hasPlayback, true);
    publish(m_isSpeaking, true);
    publish(m_isPlaying, true);
}

// The engine has listed more voices: a waiting narration is spoken once its voice is
// known, and fails as any other when every voice is listed and none speaks its language.
void DesktopAudio::voicesListed()
{
    if (!m_waiting || m_mode != Mode::speech)
        return;
    const Language language = m_waiting->language;
    if (!m_speech->allListed() && !voiceIsKnown(language))
        return;
    const WaitingNarration waiting = *std::exchange(m_waiting, std::nullopt);
    const std::optional<SpeechVoice> voice = voiceFor(language);
    if (!voice || waiting.pieces.isEmpty()) {
        m_speakingKey.reset();
        if (voice)
            clearPlayback();
        else
            failNarration(DesktopMusicWord::narrationNoVoice, language);
        return;
    }
    enqueueNarration(waiting.pieces, *voice);
    // Paused from the bar while it waited.
    if (!m_isPlaying)
        m_speech->pause();
}

// The listener's voice for the language when it is installed and speaks it; else the
// language's usual locale (an enhanced voice first); else any voice of the language.
std::optional<SpeechVoice> DesktopAudio::voiceFor(Language language) const
{
    if (!m_speech)
        return std::nullopt;
    const QList<SpeechVoice> voices = m_speech->voices();
    const QString code = nvl::raw(language);

    const QVariant chosen = m_defaults.value(voiceKeyPrefix + code);
    if (chosen.typeId() == QMetaType::QString) {
        const QString id = chosen.toString();
        const auto voice = std::find_if(
            voices.cbegin(), voices.cend(), [&id](const SpeechVoice &candidate) { return candidate.id == id; });
        if (voice != voices.cend() && primaryLanguage(voice->language) == code)
            return *voice;
    }

    const QString locale = fallbackLocale(language);
    std::optional<SpeechVoice> firstOfLocale;
    for (const SpeechVoice &voice : voices) {
        if (voice.language != locale)
            continue;
        if (voice.quality == SpeechVoice::Quality::enhanced)
            return voice;
        if (!firstOfLocale)
            firstOfLocale = voice;
    }
    if (firstOfLocale)
        return firstOfLocale;

    const QString prefix = code + u'-';
    for (const SpeechVoice &voice : voices) {
        if (voice.language.startsWith(prefix))
            return voice;
    }
    return std::nullopt;
}

// Whether the voice for `language` is known before every voice is listed: the listener's
// voice for it is listed, or none is chosen and one of the language's usual locale is
// (voices listed late come after those listed before them).
bool DesktopAudio::voiceIsKnown(Language language) const
{
    const QList<SpeechVoice> voices = m_speech->voices();
    const QString code = nvl::raw(language);
    const QVariant chosen = m_defaults.value(voiceKeyPrefix + code);
    if (chosen.typeId() == QMetaType::QString && !chosen.toString().isEmpty()) {
        const QString id = chosen.toString();
        const auto voice = std::find_if(
            voices.cbegin(), voices.cend(), [&id](const SpeechVoice &candidate) { return candidate.id == id; });
        if (voice == voices.cend())
            return false;
        if (primaryLanguage(voice->language) == code)
            return true;
    }
    const QString locale = fallbackLocale(language);
    return std::any_of(
        voices.cbegin(), voices.cend(), [&locale](const SpeechVoice &voice) { return voice.language == locale; });
}

// The listener's rate factor (0.9 before it is first set, kept within 0.6…1.4) on
// the engine's normal rate, within what the engine can do.
double DesktopAudio::speechRate() const
{
    const QVariant stored = m_defaults.value(rateKey);
    const bool isNumber = stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::LongLong;
    const double setting = isNumber ? stored.toDouble() : 0.0;
    double factor = setting;
    if (setting == 0)
        factor = 0.9;
    else if (std::isnan(setting) || setting < 0.6)
        factor = 0.6;
    else if (setting > 1.4)
        factor = 1.4;
    return std::clamp(factor * SpeechEngine::defaultRate, SpeechEngine::minimumRate, SpeechEngine::maximumRate);
}

void DesktopAudio::failNarration(DesktopMusicWord message, Language language)
{
    publish(m_narrationError, std::optional<QString>(text(message, language)));
    clearPlayback();
}

void DesktopAudio::utteranceFinished(SpeechEngine::UtteranceId id)
{
    if (m_mode != Mode::speech)
        return;
    if (m_speechIDs.remove(id) && m_speechIDs.isEmpty()) {
        m_speakingKey.reset();
        clearPlayback();
    }
}

void DesktopAudio::utteranceCancelled(SpeechEngine::UtteranceId id)
{
    if (m_mode != Mode::speech || !m_speechIDs.contains(id))
        return;
    m_speechIDs.clear();
    m_speakingKey.reset();
    clearPlayback();
}

} // namespace nvl
