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
// the n-th entry of `tags`. Throws DesktopPDFWriteError when the file does not read back
// cleanly or its paragraph count differs from `tags`.
QByteArray addParagraphTexts(const QByteArray &pdf, const QList<DesktopPDFParagraphTag> &tags);

} // namespace DesktopPDFTagging
} // namespace nvl
