#pragma once

#include "library/Language.h"

#include <QHashFunctions>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace nvl {

class PairTable;

// The dashboard's interface language: the seven languages of the application, with the
// locale its numbers and dates are formatted in, its name in its own script, and the
// one lookup of the dashboard's labels, which are written as Chinese and English pairs.
class DesktopDashboardLanguage final
{
public:
    static const DesktopDashboardLanguage zh;
    static const DesktopDashboardLanguage en;
    static const DesktopDashboardLanguage ja;
    static const DesktopDashboardLanguage ko;
    static const DesktopDashboardLanguage th;
    static const DesktopDashboardLanguage vi;
    static const DesktopDashboardLanguage id;

    // The dashboard language of the application language with the same code.
    constexpr explicit DesktopDashboardLanguage(Language language)
        : m_language(language)
    {
    }

    // The seven, in the order of Language.
    static const std::array<DesktopDashboardLanguage, 7> &all();
    // Exactly one of the seven codes, letter case included; nothing for anything else
    // (the pages then choose English).
    static std::optional<DesktopDashboardLanguage> fromRaw(QStringView code);

    Language language() const { return m_language; }
    // The two-letter code ("zh", "en", ...), also the raw value.
    QString code() const { return nvl::raw(m_language); }
    QString raw() const { return code(); }
    // The name in the language's own script: label(Language).
    QString name() const { return label(m_language); }
    // The identifier the locale is built from, as written: "zh-Hans" for Chinese, the
    // code for the others. QLocale reports the Chinese one as "zh_CN", so the text is
    // kept beside it.
    QString localeIdentifier() const;
    // A locale built from localeIdentifier() on each call.
    QLocale locale() const;

    // The label of a Chinese and English pair in this language: the Chinese text in
    // Chinese, the English text in English, and for the other five the translation of
    // the Chinese text in the bundle's "Dashboard/ui-translations.json", else the
    // English text. The file is read once, on the first lookup that needs it; a
    // missing, unreadable or wrongly shaped file gives English.
    QString text(const QString &zh, const QString &en) const;
    // The same rule over `translations` in place of the bundle's file.
    QString text(const QString &zh, const QString &en, const PairTable &translations) const;
    // The translations of the bundle's file, loaded on first use and never reloaded.
    static const PairTable &translations();

    friend constexpr bool operator==(DesktopDashboardLanguage, DesktopDashboardLanguage) = default;

private:
    Language m_language;
};

inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::zh {Language::zh};
inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::en {Language::en};
inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::ja {Language::ja};
inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::ko {Language::ko};
inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::th {Language::th};
inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::vi {Language::vi};
inline constexpr DesktopDashboardLanguage DesktopDashboardLanguage::id {Language::id};

inline size_t qHash(DesktopDashboardLanguage language, size_t seed = 0) noexcept
{
    return qHash(language.code(), seed);
}

} // namespace nvl
