#pragma once

#include "platform/SpeechEngine.h"

#include <QList>
#include <utility>

namespace nvl::testing {

// A speech engine that speaks nothing: it queues what it is given, and a test says
// when the utterance in front finishes or fails, and when voices listed late come.
class FakeSpeechEngine final : public SpeechEngine
{
public:
    QList<SpeechVoice> installed;
    // False: the engine has more voices to list (see listLate()).
    bool listed = true;

    QList<SpeechVoice> voices() const override { return installed; }
    bool allListed() const override { return listed; }

    // A synthesiser that lists late adds `voices` behind the others; `last` when it was
    // the last to list.
    void listLate(const QList<SpeechVoice> &voices, bool last)
    {
        installed += voices;
        listed = last;
        Q_EMIT voicesChanged();
    }

    UtteranceId enqueue(const SpeechUtterance &utterance) override
    {
        const UtteranceId id = ++m_lastId;
        m_queue.append({id, utterance});
        return id;
    }

    bool pause() override
    {
        if (m_queue.isEmpty() || m_paused)
            return false;
        m_paused = true;
        return true;
    }

    bool resume() override
    {
        if (!m_paused)
            return false;
        m_paused = false;
        return true;
    }

    void stop() override
    {
        const QList<std::pair<UtteranceId, SpeechUtterance>> dropped = std::exchange(m_queue, {});
        m_paused = false;
        for (const auto &[id, utterance] : dropped)
            Q_EMIT cancelled(id);
    }

    const QList<std::pair<UtteranceId, SpeechUtterance>> &queue() const { return m_queue; }
    bool isPaused() const { return m_paused; }

    // The utterance in front was spoken to its end.
    void finishFront()
    {
        if (m_queue.isEmpty())
            return;
        Q_EMIT finished(m_queue.takeFirst().first);
    }

    // The engine failed while speaking the utterance in front.
    void failFront()
    {
        if (m_queue.isEmpty())
            return;
        Q_EMIT cancelled(m_queue.takeFirst().first);
    }

private:
    QList<std::pair<UtteranceId, SpeechUtterance>> m_queue;
    UtteranceId m_lastId = 0;
    bool m_paused = false;
};

} // namespace nvl::testing
