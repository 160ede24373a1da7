#pragma once

#include "library/Language.h"

#include <QString>
#include <array>

namespace nvl {

// A text of the settings sheet in the seven languages, in `Language` order.
using SettingsText = std::array<const char16_t *, 7>;

// The text for `language`.
QString pick(const SettingsText &text, Language language);

// The settings sheet's own seven-language texts: the sheet's frame and cards, the two
// words of its text-size buttons, and the read-aloud card. Where the texts this sheet was
// designed with named the other operating system ("this Mac", "macOS"), they name this
// computer or Linux instead.
namespace DesktopSettingsTexts {

extern const SettingsText toolbarTitle;
extern const SettingsText close;
extern const SettingsText mastheadTitle;
extern const SettingsText mastheadSubtitle;
extern const SettingsText languageTitle;
extern const SettingsText languageNote;
extern const SettingsText appearanceTitle;
extern const SettingsText systemTile;
extern const SettingsText lightTile;
extern const SettingsText darkTile;
extern const SettingsText textSizeTitle;
extern const SettingsText previewCaption;
extern const SettingsText previewSample;
extern const SettingsText updatesTitle;

// DesktopSettingsWord: the text-size buttons.
extern const SettingsText increase;
extern const SettingsText decrease;

// The read-aloud card.
extern const SettingsText rateTitle;
extern const SettingsText voiceMenuTitle;
extern const SettingsText speechNote;

// The footer's platform after the website host.
inline constexpr char16_t footerPlatform[] = u"Linux";

} // namespace DesktopSettingsTexts

} // namespace nvl
