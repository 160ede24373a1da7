#include "LazySpeechEngine.h"

namespace nvl {

LazySpeechEngine::LazySpeechEngine(Maker make, QObject *parent)
    : SpeechEngine(parent)
    , m_make(std::move(make))
{
}

LazySpeechEngine::~LazySpeechEngine()
{
    // The engine's last reports must not reach a half-destroyed owner.
    if (m_engine)
        m_engine->disconnect(this);
}

QList<SpeechVoice> LazySpeechEngine::voices() const
{
    return engine().voices();
}

bool LazySpeechEngine::allListed() const
{
    return engine().allListed();
}

SpeechEngine::UtteranceId LazySpeechEngine::enqueue(const SpeechUtterance &utterance)
{
    return engine().enqueue(utterance);
}

bool LazySpeechEngine::pause()
{
    return m_engine && m_engine->pause();
}

bool LazySpeechEngine::resume()
{
    return m_engine && m_engine->resume();
}

void LazySpeechEngine::stop()
{
    if (m_engine)
        m_engine->stop();
}

SpeechEngine &LazySpeechEngine::engine() const
{
    if (m_engine)
        return *m_engine;
    m_engine = m_make();
    // The engine's reports are this one's; the first call that needs the engine may be
    // a const one (the voices), so the receiver is taken as the object it is.
    auto *self = const_cast<LazySpeechEngine *>(this);
    connect(m_engine.get(), &SpeechEngine::voicesChanged, self, &SpeechEngine::voicesChanged);
    connect(m_engine.get(), &SpeechEngine::finished, self, &SpeechEngine::finished);
    connect(m_engine.get(), &SpeechEngine::cancelled, self, &SpeechEngine::cancelled);
    return *m_engine;
}

} // namespace nvl
