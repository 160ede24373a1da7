/*
 * Narrows the directory to a chosen section and a search term. fold brings texts to a common form,
 * key applies it to a link's three texts, and filtered folds the query once and looks for it in
 * each link's stored key. The result is made of copies, so the caller's sections are untouched.
 */
#include "home/navigation/NavigationSearch.h"

#include "platform/UnicodeNormalizer.h"

namespace nvl {

namespace {

bool isCombiningDiacritic(QChar c)
{
    return c.unicode() >= 0x0300 && c.unicode() <= 0x036F;
}

bool matches(const NavigationSearchKey &key, const QString &term)
{
    // Title, then summary, then address: the first hit decides.
    return key.title.contains(term) || key.summary.contains(term) || key.url.contains(term);
}

} // namespace

QString NavigationSearch::fold(QStringView text)
{
    // Decomposition has to come first: it splits "é" into "e" and U+0301, which the next step can
    // then remove, so "Café" ends as "cafe".
    QString decomposed = UnicodeNormalizer::normalized(text.toString(), QString::NormalizationForm_D);
    decomposed.removeIf(isCombiningDiacritic);
    return decomposed.toCaseFolded();
}

NavigationSearchKey NavigationSearch::key(const DesktopNavigationLink &link)
{
    return {fold(link.title), fold(link.summary), fold(link.url.text())};
}

QList<DesktopNavigationSection> NavigationSearch::filtered(const QList<DesktopNavigationSection> &sections,
    const std::optional<QString> &selectedSection, const QString &query)
{
    const QString trimmed = query.trimmed();
    const QString term = trimmed.isEmpty() ? QString() : fold(trimmed);
    QList<DesktopNavigationSection> result;
    for (const DesktopNavigationSection &section : sections) {
        if (selectedSection && *selectedSection != section.id)
            continue;
        // Without a term a section is copied whole, including groups that have no links.
        if (term.isEmpty()) {
            result.append(section);
            continue;
        }
        DesktopNavigationSection kept {.id = section.id, .title = section.title, .groups = {}};
        for (const DesktopNavigationGroup &group : section.groups) {
            DesktopNavigationGroup keptGroup {.id = group.id, .title = group.title, .links = {}};
            for (const DesktopNavigationLink &link : group.links) {
                // The key is compared as stored, so it must already be folded the way key() does
                // it.
                if (matches(link.searchKey, term))
                    keptGroup.links.append(link);
            }
            if (!keptGroup.links.isEmpty())
                kept.groups.append(std::move(keptGroup));
        }
        if (!kept.groups.isEmpty())
            result.append(std::move(kept));
    }
    return result;
}

} // namespace nvl
