#pragma once

#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>

class QWebEnginePage;

namespace nvl::testing {

// How long a web test waits for something that should happen in well under a second.
// Only a bound against hangs: no test reads the time anything took.
inline constexpr std::chrono::milliseconds webDeadline {20000};

// Spins the event loop until `condition` holds or the deadline passes; true when it held.
bool waitUntil(const std::function<bool()> &condition, std::chrono::milliseconds deadline = webDeadline);

// Runs `source` in script world `worldID` of `page` and waits for its value (an object
// comes back as a QVariantMap, an array as a QVariantList). Nothing when no answer came
// before the deadline.
std::optional<QVariant> evaluate(QWebEnginePage &page, const QString &source, quint32 worldID);

} // namespace nvl::testing
