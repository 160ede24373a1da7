#include "library/DrawIOFile.h"

#include <QString>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr std::array<QStringView, 2> rootNames {u"mxfile", u"mxGraphModel"};

bool isUtf8(const QByteArray &data)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(data);
    return !decoder.hasError();
}

// Declarations are refused as text before any parser sees them, so no entity can be
// expanded or fetched whatever the parser would do with them.
bool declaresDocumentTypeOrEntity(const QByteArray &data)
{
    return data.contains("<!DOCTYPE") || data.contains("<!ENTITY");
}

} // namespace

bool DrawIOFile::matches(const QByteArray &data)
{
    if (!isUtf8(data) || declaresDocumentTypeOrEntity(data))
        return false;

    DrawIOFile file;
    QXmlStreamReader reader(data);
    // Names are compared as written: "mx:mxfile" is not a diagram's root.
    reader.setNamespaceProcessing(false);
    // The whole document is read so that broken XML after a good root still fails.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            file.startElement(reader.qualifiedName());
    }
    if (reader.hasError())
        return false;
    return file.validRoot();
}

void DrawIOFile::startElement(QStringView qualifiedName)
{
    if (m_sawRoot)
        return;
    m_sawRoot = true;
    m_validRoot = std::find(rootNames.begin(), rootNames.end(), qualifiedName) != rootNames.end();
}

} // namespace nvl
