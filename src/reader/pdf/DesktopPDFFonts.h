#pragma once

#include <QString>

typedef struct _PangoFontMap PangoFontMap;

namespace nvl::DesktopPDFFonts {

// The file of the writer's font name mappings in the bundle folder.
QString configurationPath();

// The font map of the PDF writer: the system's fontconfig configuration followed by the
// writer's own mappings. Made once, on first use, on the main thread; never freed.
// Throws DesktopPDFWriteError when the mappings cannot be loaded.
PangoFontMap *fontMap();

} // namespace nvl::DesktopPDFFonts
