#pragma once

#include "platform/SpeechEngine.h"

#include <functional>
#include <memory>

namespace nvl {

// A speech engine made when it is first needed. Making the desktop's engine loads its
// synthesisers, lists their voices and starts speech-dispatcher, which is time a reader
// would wait for at every start although most starts narrate nothing. The engine is made
// by the first call that needs it: the voices (for a narration or the voice menu) or a
// text to speak. Calls that only act on what was spoken (pause, resume, stop) have nothing
// to act on before then and make nothing.
class LazySpeechEngine final : public SpeechEngine
{
    Q_OBJECT
public:
    // Makes the engine; never returns null.
    using Maker = std::function<std::unique_ptr<SpeechEngine>()>;

    explicit LazySpeechEngine(Maker make, QObject *parent = nullptr);
    ~LazySpeechEngine() override;

    // Whether the engine has been made.
    bool isMade() const { return m_engine != nullptr; }

    QList<SpeechVoice> voices() const override;
    bool allListed() const override;
    UtteranceId enqueue(const SpeechUtterance &utterance) override;
    bool pause() override;
    bool resume() override;
    void stop() override;

private:
    SpeechEngine &engine() const;

    Maker m_make;
    // Made from const calls too: the voices are what the first caller asks for.
    mutable std::unique_ptr<SpeechEngine> m_engine;
};

} // namespace nvl
