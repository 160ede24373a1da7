#include "home/research/LandingLists.h"

#include "platform/Url.h"

#include <QSet>
#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace nvl::LandingLists {

namespace {

const QString updatesPath = u"/skills/updates/"_s;
const QString featuredComponent = u"drawio-mechanism-mapping"_s;

} // namespace

QString yearKey(const QString &date)
{
    return date.left(4);
}

QString monthKey(const QString &date)
{
    return date.left(7);
}

QString monthKey(const std::optional<QString> &date)
{
    return monthKey(date.value_or(QString()));
}

QStringList descendingKeys(const QStringList &keys)
{
    QStringList distinct;
    QSet<QString> seen;
    for (const QString &key : keys) {
        if (!seen.contains(key)) {
            seen.insert(key);
            distinct.append(key);
        }
    }
    // QString's operator< compares UTF-16 units without any locale: the plain order the
    // keys are meant to have, in which a prefix sorts before its longer texts.
    std::sort(distinct.begin(), distinct.end(), std::greater<QString>());
    return distinct;
}

QList<MobileCatalogueItem> skillDirectory(const QList<MobileCatalogueItem> &skills)
{
    QList<MobileCatalogueItem> directory;
    for (const MobileCatalogueItem &item : skills) {
        if (!item.url.contains(updatesPath))
            directory.append(item);
    }
    return directory;
}

QList<MobileCatalogueItem> skillUpdates(const QList<MobileCatalogueItem> &skills)
{
    QList<MobileCatalogueItem> updates;
    for (const MobileCatalogueItem &item : skills) {
        if (item.url.contains(updatesPath))
            updates.append(item);
    }
    return updates;
}

QStringList skillSections(const QList<MobileCatalogueItem> &directory)
{
    QSet<QString> seen;
    QStringList sections;
    for (const MobileCatalogueItem &item : directory) {
        const QString section = item.section.value_or(QString());
        if (!section.isEmpty() && !seen.contains(section)) {
            seen.insert(section);
            sections.append(section);
        }
    }
    std::sort(sections.begin(), sections.end());
    return sections;
}

QList<MobileCatalogueItem> skillsOfSection(const QList<MobileCatalogueItem> &directory, const QString &section)
{
    if (section.isEmpty())
        return directory;
    QList<MobileCatalogueItem> chosen;
    for (const MobileCatalogueItem &item : directory) {
        if (item.section == section)
            chosen.append(item);
    }
    return chosen;
}

std::optional<MobileCatalogueItem> featuredSkill(const QList<MobileCatalogueItem> &filtered, const QString &section)
{
    if (!section.isEmpty() || filtered.isEmpty())
        return std::nullopt;
    for (const MobileCatalogueItem &item : filtered) {
        if (lastPathComponent(item.url) == featuredComponent)
            return item;
    }
    return filtered.first();
}

QString lastPathComponent(const QString &url)
{
    const Url parsed(url);
    if (!parsed.isValid())
        return {};
    QString path = parsed.url().path();
    if (path.isEmpty())
        return {};
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    if (path == u"/"_s)
        return path;
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace nvl::LandingLists
