#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>

namespace nvl {

// The seven languages of content and interface, in the order of every
// seven-language text table in the program.
enum class Language { zh, en, ja, ko, th, vi, id };

inline constexpr std::array<Language, 7> allLanguages { Language::zh, Language::en, Language::ja, Language::ko,
                                                        Language::th, Language::vi, Language::id };

// The two-letter code: raw value, id and JSON form.
QString raw(Language language);
// Exact, case-sensitive match of the code ("ZH" and "zh-CN" give nothing).
std::optional<Language> languageFromRaw(QStringView text);
// The same for text in UTF-8, compared on its bytes: every code is ASCII.
std::optional<Language> languageFromRawUtf8(std::string_view text);

// The HTML lang attribute and date-formatting locale ("zh-CN" for zh).
QString html(Language language);
// The language's own name in its own script ("简体中文", "English", "日本語", ...),
// used wherever a language is named.
QString label(Language language);
// The region's flag emoji (two regional-indicator symbols).
QString flag(Language language);

// The language of the first preferred language in `preferred`: its first "-"
// piece matched exactly; en when the list is empty or nothing matches.
Language languageFromPreferred(const QStringList &preferred);
// languageFromPreferred over the user's system settings.
Language systemLanguage();

} // namespace nvl
