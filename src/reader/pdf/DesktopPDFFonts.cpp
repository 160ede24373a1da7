#include "reader/pdf/DesktopPDFFonts.h"

#include "platform/Bundle.h"
#include "reader/pdf/DesktopPDFWriteError.h"

#include <QFile>
#include <QFileInfo>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace nvl::DesktopPDFFonts {

QString configurationPath()
{
    return Bundle::resourcePath(QStringLiteral("PDFFonts.conf"));
}

namespace {

// The system configuration comes first so that its font folders and rules apply; the
// writer's mappings, loaded last, replace the family list of its five names.
FcConfig *writerConfiguration()
{
    const QString path = configurationPath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return nullptr;
    FcConfig *configuration = FcInitLoadConfig();
    if (!configuration)
        return nullptr;
    const QByteArray file = QFile::encodeName(path);
    if (!FcConfigParseAndLoad(configuration, reinterpret_cast<const FcChar8 *>(file.constData()), FcTrue)
        || !FcConfigBuildFonts(configuration)) {
        FcConfigDestroy(configuration);
        return nullptr;
    }
    return configuration;
}

PangoFontMap *makeFontMap()
{
    FcConfig *configuration = writerConfiguration();
    if (!configuration)
        return nullptr;
    PangoFontMap *map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (!map) {
        FcConfigDestroy(configuration);
        return nullptr;
    }
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), configuration);
    FcConfigDestroy(configuration); // the font map holds its own reference
    return map;
}

} // namespace

PangoFontMap *fontMap()
{
    static PangoFontMap *const map = makeFontMap();
    if (!map)
        throw DesktopPDFWriteError();
    return map;
}

} // namespace nvl::DesktopPDFFonts
