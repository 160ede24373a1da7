#pragma once

#include "library/Language.h"

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace nvl {

// The five sections of the landing page, in the order of the sidebar rows and of the
// Ctrl+1 to Ctrl+5 commands. The raw value is the case name.
enum class DesktopSection { discover, research, updates, ai, explore };

inline constexpr std::array<DesktopSection, 5> allSections {DesktopSection::discover, DesktopSection::research,
    DesktopSection::updates, DesktopSection::ai, DesktopSection::explore};

QString raw(DesktopSection section);
// Exact, case-sensitive match of a raw value.
std::optional<DesktopSection> sectionFromRaw(QStringView text);
// The name of the section's symbol.
QString symbol(DesktopSection section);
// The section's name in the interface language.
QString title(DesktopSection section, Language language);

} // namespace nvl
