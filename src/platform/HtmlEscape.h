#pragma once

#include <QString>
#include <QStringView>

namespace nvl {

// The one escape for text and attribute values placed in HTML the program produces:
// "&", "<", ">" and the double quote become entities; apostrophes and everything else
// pass unchanged. Attribute values are always written in double quotes, which is why
// the apostrophe needs no entity.
QString escapeHTML(QStringView text);

} // namespace nvl
