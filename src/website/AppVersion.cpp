#include "website/AppVersion.h"

#include "platform/Patterns.h"

#include <QList>
#include <optional>

namespace nvl {

AppVersion AppVersion::fromText(QStringView text)
{
    AppVersion version;
    for (const QStringView piece : text.split(u'.', Qt::SkipEmptyParts)) {
        if (const std::optional<qint64> number = patterns::decimalInteger(piece))
            version.numbers.push_back(*number);
    }
    return version;
}

} // namespace nvl
