/*
 * Turns the dashboard language into a locale and label texts, mostly by handing its one Language
 * value to library functions.
 */
#include "dashboard/data/DesktopDashboardLanguage.h"

#include "library/PairText.h"

using namespace Qt::StringLiterals;

namespace nvl {

const std::array<DesktopDashboardLanguage, 7> &DesktopDashboardLanguage::all()
{
    static const std::array<DesktopDashboardLanguage, 7> languages {zh, en, ja, ko, th, vi, id};
    return languages;
}

std::optional<DesktopDashboardLanguage> DesktopDashboardLanguage::fromRaw(QStringView code)
{
    // The library decides which codes exist, while all() is a list of its own, so a new language
    // must be added there too.
    if (const std::optional<Language> language = languageFromRaw(code))
        return DesktopDashboardLanguage(*language);
    return std::nullopt;
}

QString DesktopDashboardLanguage::localeIdentifier() const
{
    return m_language == Language::zh ? u"zh-Hans"_s : code();
}

QLocale DesktopDashboardLanguage::locale() const
{
    return QLocale(localeIdentifier());
}

QString DesktopDashboardLanguage::text(const QString &zh, const QString &en) const
{
    // Passes the function itself, not its result, so the file need not be loaded for a text that
    // takes no translation.
    return pairText(m_language, zh, en, &translations);
}

QString DesktopDashboardLanguage::text(const QString &zh, const QString &en, const PairTable &translations) const
{
    // The parameter hides the static function of the same name, so the bundled file is not
    // touched.
    return pairText(m_language, zh, en, translations);
}

const PairTable &DesktopDashboardLanguage::translations()
{
    // A function-local static: loaded once, even when two threads ask at the same time.
    static const PairTable table = PairTable::loadBundled(u"Dashboard/ui-translations.json"_s);
    return table;
}

} // namespace nvl
