#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace nvl {

// What one paragraph tag of the document says about its text.
struct DesktopPDFParagraphTag
{
    QString actualText;
    QString language; // "zh" for Chinese, else the language code
    bool operator==(const DesktopPDFParagraphTag &) const = default;
};

namespace DesktopPDFTagging {

// Returns `pdf` with `/ActualText` and `/Lang` set on its `/P` structure elements, which
// cairo writes without them: the n-th `/P` of the structure tree in document order gets
// the n-th entry of `tags`. The catalogue gets the document's `/Lang` (`language`) and,
// when there is a structure tree, `/MarkInfo << /Marked true >>`, without which readers
// take the file for an untagged one. Throws DesktopPDFWriteError when the file does not
// read back cleanly or its paragraph count differs from `tags` (a longer, shorter or
// empty list would label the texts wrongly).
QByteArray addParagraphTexts(const QByteArray &pdf, const QList<DesktopPDFParagraphTag> &tags, const QString &language);

} // namespace DesktopPDFTagging
} // namespace nvl
