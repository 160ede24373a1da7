#include "reader/web/WebWait.h"

#include <QTest>
#include <QWebEnginePage>
#include <memory>

namespace nvl::testing {

bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds deadline)
{
    return QTest::qWaitFor(condition, int(deadline.count()));
}

std::optional<QVariant> evaluate(QWebEnginePage &page, const QString &source, quint32 worldID)
{
    // Shared with the callback, which may still come after a timed-out wait has returned.
    auto answer = std::make_shared<std::optional<QVariant>>();
    page.runJavaScript(source, worldID, [answer](const QVariant &value) { *answer = value; });
    waitUntil([&] { return answer->has_value(); });
    return *answer;
}

} // namespace nvl::testing
