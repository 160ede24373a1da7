#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace nvl {

// The speakable text of an article body: the HTML read by a streaming XML reader after
// a few fixed rewrites (void tags closed, eleven named entities made numeric), without
// markup, hidden content and non-prose elements, keeping paragraph breaks; and that
// text cut into pieces a speech engine takes as one utterance.
class DesktopNarrationText
{
public:
    // The text of an HTML fragment, possibly empty; nothing when the fragment declares a
    // document type or an entity, or is not well-formed after the rewrites.
    static std::optional<QString> extract(const QString &html);

    // `text` in pieces of at most 1600 user-perceived characters; every piece but the
    // last holds at least 1000 and ends after a sentence mark or a line feed when one
    // comes in time. A last piece of white space alone is dropped.
    static QStringList chunks(const QString &text);
};

} // namespace nvl
