#include "about/profile/DesktopProfileTranslations.h"

using namespace Qt::StringLiterals;

namespace nvl::DesktopProfileTranslations {

const PairTable &values()
{
    static const PairTable loaded = PairTable::loadBundled(u"Profile/ui-translations.json"_s);
    return loaded;
}

QString text(Language language, const QString &zh, const QString &en)
{
    // Chinese and English never need the file, so it is read at the first other word.
    if (language == Language::zh || language == Language::en)
        return pairText(language, zh, en, PairTable());
    return text(language, zh, en, values());
}

QString text(Language language, const QString &zh, const QString &en, const PairTable &table)
{
    return pairText(language, zh, en, table);
}

} // namespace nvl::DesktopProfileTranslations
