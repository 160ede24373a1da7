#pragma once

#include "platform/FilePanels.h"

#include <QList>
#include <QPointer>
#include <optional>

namespace nvl::testing {

// File panels that show nothing: each request is kept, and the test closes the panel
// shown last with answer(). Like the desktop's panels, the answer reaches its asker only
// while the asker exists.
class ScriptedFilePanels final : public FilePanels
{
public:
    void chooseFileToOpen(const OpenRequest &request, QObject *context, Answer answer) override
    {
        openRequests.append(request);
        show(context, std::move(answer));
    }

    void chooseSaveLocation(const SaveRequest &request, QObject *context, Answer answer) override
    {
        saveRequests.append(request);
        show(context, std::move(answer));
    }

    // A panel is waiting for its answer.
    bool isOpen() const { return bool(m_answer); }

    // Closes the open panel with `chosen`, or as cancelled with nothing. Returns false
    // when no panel was open.
    bool answer(std::optional<QUrl> chosen)
    {
        if (!m_answer)
            return false;
        const Answer answer = std::exchange(m_answer, nullptr);
        if (m_context)
            answer(std::move(chosen));
        return true;
    }

    QList<OpenRequest> openRequests;
    QList<SaveRequest> saveRequests;

private:
    void show(QObject *context, Answer answer)
    {
        m_context = context;
        m_answer = std::move(answer);
    }

    QPointer<QObject> m_context;
    Answer m_answer;
};

} // namespace nvl::testing
