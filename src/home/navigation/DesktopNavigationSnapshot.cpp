/*
 * Turns the JSON link directory into sections of groups of links for each language code. load()
 * reads the bytes, decode() builds every edition through readSection(), readGroup() and
 * readLink(), and cleaned() then drops the links that are not to be listed and fills the search
 * keys of the rest. A JsonError thrown at any depth is caught in decode(), which then returns no
 * editions. editions() keeps the bundled result, and edition() picks one by language.
 */
#include "home/navigation/DesktopNavigationSnapshot.h"

#include "home/navigation/NavigationSearch.h"
#include "platform/Bundle.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// A link whose address fails to parse fails the whole file, as a missing key does.
Url readUrl(const json::Object &object)
{
    const QString text = object.string(u"url"_s);
    Url url(text);
    // The scheme and the host are left to isListed(), which drops a single link where this throw
    // empties the whole directory.
    if (!url.isValid())
        throw json::JsonError(object.childPath(u"url"_s), u"not an address"_s);
    return url;
}

DesktopNavigationLink readLink(const json::Object &object)
{
    // The search key stays empty here; cleaned() fills it, and only for the links it keeps.
    DesktopNavigationLink link {
        .id = object.string(u"id"_s),
        .title = object.string(u"title"_s),
        .summary = object.string(u"summary"_s),
        .url = readUrl(object),
        .searchKey = {},
    };
    return link;
}

DesktopNavigationGroup readGroup(const json::Object &object)
{
    DesktopNavigationGroup group {.id = object.string(u"id"_s), .title = object.string(u"title"_s), .links = {}};
    const json::Array links = object.array(u"links"_s);
    group.links.reserve(links.size());
    for (qsizetype index = 0; index < links.size(); ++index)
        group.links.append(readLink(links.object(index)));
    return group;
}

DesktopNavigationSection readSection(const json::Object &object)
{
    DesktopNavigationSection section {.id = object.string(u"id"_s), .title = object.string(u"title"_s), .groups = {}};
    const json::Array groups = object.array(u"groups"_s);
    section.groups.reserve(groups.size());
    for (qsizetype index = 0; index < groups.size(); ++index)
        section.groups.append(readGroup(groups.object(index)));
    return section;
}

// Only web pages are listed: the scheme (which QUrl has lower-cased) is http or https,
// the address names a host, and the title has more than blanks. A kept link stays as
// written: its title keeps its outer blanks and its address its spelling.
bool isListed(const DesktopNavigationLink &link)
{
    const QString scheme = link.url.url().scheme();
    return (scheme == u"http"_s || scheme == u"https"_s) && !link.url.url().host().isEmpty()
        && !link.title.trimmed().isEmpty();
}

// Builds new lists and leaves its argument as it was. A group with one https and one ftp link
// keeps the first; a section whose only group holds nothing but ftp links disappears.
QList<DesktopNavigationSection> cleaned(const QList<DesktopNavigationSection> &sections)
{
    QList<DesktopNavigationSection> kept;
    for (const DesktopNavigationSection &section : sections) {
        DesktopNavigationSection keptSection {.id = section.id, .title = section.title, .groups = {}};
        for (const DesktopNavigationGroup &group : section.groups) {
            DesktopNavigationGroup keptGroup {.id = group.id, .title = group.title, .links = {}};
            // Taken by value, since the search key is written into this copy before it is moved
            // into the group.
            for (DesktopNavigationLink link : group.links) {
                if (!isListed(link))
                    continue;
                link.searchKey = NavigationSearch::key(link);
                keptGroup.links.append(std::move(link));
            }
            // Tested after the links are filtered, so a group that was already empty in the file
            // goes too.
            if (!keptGroup.links.isEmpty())
                keptSection.groups.append(std::move(keptGroup));
        }
        if (!keptSection.groups.isEmpty())
            kept.append(std::move(keptSection));
    }
    return kept;
}

} // namespace

qsizetype DesktopNavigationSection::linkCount() const
{
    qsizetype count = 0;
    for (const DesktopNavigationGroup &group : groups)
        count += group.links.size();
    return count;
}

const DesktopNavigationSnapshot::Editions &DesktopNavigationSnapshot::editions()
{
    // Initialised once, on the first call, even when several threads make it together. A failed
    // load is kept as well: the directory then stays empty until the process ends.
    static const Editions loaded = load(Bundle::resourcePath(resourceName));
    return loaded;
}

DesktopNavigationSnapshot::Editions DesktopNavigationSnapshot::load(const QString &path)
{
    const std::optional<QByteArray> read = Bundle::readFile(path);
    if (!read)
        return {};
    const QByteArray &bytes = *read;
    return decode(bytes);
}

DesktopNavigationSnapshot::Editions DesktopNavigationSnapshot::decode(const QByteArray &bytes)
{
    // Every edition is decoded before any is kept: one bad record empties them all.
    QHash<QString, QList<DesktopNavigationSection>> decoded;
    try {
        const json::Object top(json::parse(bytes));
        for (const QString &code : top.keys()) {
            const json::Array sections = top.array(code);
            QList<DesktopNavigationSection> edition;
            edition.reserve(sections.size());
            for (qsizetype index = 0; index < sections.size(); ++index)
                edition.append(readSection(sections.object(index)));
            decoded.insert(code, edition);
        }
    } catch (const json::JsonError &) {
        return {};
    }
    Editions editions;
    // An edition that lost all its links is still inserted, so that edition() finds it and does
    // not fall back to English.
    for (auto it = decoded.cbegin(); it != decoded.cend(); ++it)
        editions.insert(it.key(), cleaned(it.value()));
    return editions;
}

QList<DesktopNavigationSection> DesktopNavigationSnapshot::edition(const Editions &editions, Language language)
{
    const auto found = editions.constFind(raw(language));
    if (found != editions.cend())
        return found.value();
    // Gives an empty list when there is no English edition either.
    return editions.value(raw(Language::en));
}

qsizetype DesktopNavigationSnapshot::linkCount(const QList<DesktopNavigationSection> &sections)
{
    qsizetype count = 0;
    for (const DesktopNavigationSection &section : sections)
        count += section.linkCount();
    return count;
}

} // namespace nvl
