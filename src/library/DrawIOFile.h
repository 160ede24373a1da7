#pragma once

#include <QByteArray>
#include <QStringView>

namespace nvl {

// One check of a downloaded diagram: the parse's first element decides, and a
// document that declares a document type or entities is never parsed.
class DrawIOFile
{
public:
    // True for UTF-8 bytes that form one well-formed XML document without a document
    // type or entity declaration, whose first element is "mxfile" or "mxGraphModel"
    // (as written, prefix included). External entities are never loaded.
    static bool matches(const QByteArray &data);

    // Called for every start of an element; only the first one counts.
    void startElement(QStringView qualifiedName);

    bool sawRoot() const { return m_sawRoot; }
    bool validRoot() const { return m_validRoot; }

private:
    bool m_sawRoot = false;
    bool m_validRoot = false;
};

} // namespace nvl
