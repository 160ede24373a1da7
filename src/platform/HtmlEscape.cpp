#include "platform/HtmlEscape.h"

namespace nvl {

QString escapeHTML(QStringView text)
{
    // One pass over the original characters gives what replacing "&" first and then
    // "<", ">" and the quote would give: no entity written here is ever looked at again.
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += QLatin1StringView("&amp;");
            break;
        case u'<':
            escaped += QLatin1StringView("&lt;");
            break;
        case u'>':
            escaped += QLatin1StringView("&gt;");
            break;
        case u'"':
            escaped += QLatin1StringView("&quot;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace nvl
