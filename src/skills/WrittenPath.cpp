#include "skills/WrittenPath.h"

namespace nvl {

std::optional<QString> writtenPath(const Url &url)
{
    if (!url.hasAuthority())
        return std::nullopt;
    const QStringView text = url.text();
    const qsizetype authorityStart = url.writtenScheme().size() + 3;
    qsizetype pathStart = text.size();
    for (qsizetype index = authorityStart; index < text.size(); ++index) {
        const QChar c = text.at(index);
        if (c == u'/' || c == u'?' || c == u'#') {
            pathStart = index;
            break;
        }
    }
    qsizetype pathEnd = pathStart;
    while (pathEnd < text.size() && text.at(pathEnd) != u'?' && text.at(pathEnd) != u'#')
        ++pathEnd;
    return text.sliced(pathStart, pathEnd - pathStart).toString();
}

} // namespace nvl
