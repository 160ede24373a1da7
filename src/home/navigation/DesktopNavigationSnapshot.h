#pragma once

#include "library/Language.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace nvl {

// The texts of a link as the directory's search compares them, folded once when the
// file is loaded (NavigationSearch::fold).
struct NavigationSearchKey
{
    QString title;
    QString summary;
    QString url;

    bool operator==(const NavigationSearchKey &) const = default;
};

// One useful link of the bundled directory. The address keeps the text it was written
// as: that is what is copied, handed to the browser and searched.
struct DesktopNavigationLink
{
    QString id;
    QString title;
    QString summary;
    Url url;
    NavigationSearchKey searchKey;

    bool operator==(const DesktopNavigationLink &) const = default;
};

struct DesktopNavigationGroup
{
    QString id;
    QString title;
    QList<DesktopNavigationLink> links;

    bool operator==(const DesktopNavigationGroup &) const = default;
};

struct DesktopNavigationSection
{
    QString id;
    QString title;
    QList<DesktopNavigationGroup> groups;

    // The links of all its groups.
    qsizetype linkCount() const;

    bool operator==(const DesktopNavigationSection &) const = default;
};

// The offline link directory that ships in the bundle ("Navigation/navigation.json"):
// one edition per language code, each a list of sections of groups of links, in file
// order. The file is read strictly and as a whole: a missing, unreadable or malformed
// file, or one bad record anywhere, gives an empty directory, without a message. Links
// that are not http or https addresses with a host, or whose title is blank, are
// dropped, and so are the groups and sections they leave empty; an edition left
// without sections stays as an empty list.
class DesktopNavigationSnapshot
{
public:
    // Language code -> sections. Codes other than the seven languages are kept.
    using Editions = QHash<QString, QList<DesktopNavigationSection>>;

    static inline const QString resourceName = QStringLiteral("Navigation/navigation.json");

    // The bundle's directory, loaded on the first call and kept for the process.
    static const Editions &editions();

    // The directory in the file at `path`, read now.
    static Editions load(const QString &path);
    // The directory in a file's bytes.
    static Editions decode(const QByteArray &bytes);

    // The sections of `language`: its edition, else the English one when the file has
    // no member for the language, else none. An edition present but empty stays empty.
    static QList<DesktopNavigationSection> edition(const Editions &editions, Language language);

    // The number of links of `sections`.
    static qsizetype linkCount(const QList<DesktopNavigationSection> &sections);
};

} // namespace nvl
