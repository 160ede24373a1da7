#include "website/PilotHTML.h"
#include "website/ReaderPilotEdition.h"

#include <algorithm>
#include <limits>

namespace nvl {

namespace {

// Every heading of an edition is a public section, so each keeps its anchor. Levels
// outside an int can only come from an edition the feed checks refuse; they are held
// at the nearest int rather than wrapped.
QList<Heading> headings(const QList<ReaderPilotEdition::Section> &sections)
{
    QList<Heading> result;
    result.reserve(sections.size());
    for (const ReaderPilotEdition::Section &section : sections) {
        const int level
            = int(std::clamp<qint64>(section.level, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        result.append({section.id, section.title, level, true});
    }
    return result;
}

ArticleReadingDetails readingDetails(const ReaderPilotEdition &edition, const QString &revision)
{
    ArticleReadingDetails details;
    details.readingLocale = edition.readingLocale;
    details.originalURL = edition.url;
    details.contentID = edition.id;
    details.version = edition.publication.version;
    details.revision = revision;
    details.figures = edition.publication.figures;
    details.attachments = edition.publication.attachments;
    return details;
}

} // namespace

Article ReaderPilotEdition::article(const QString &revision) const
{
    const PilotHTML html {*this};
    std::optional<QString> rich = html.richHTML();
    QString body = rich ? std::move(*rich) : html.blocksHTML();
    return Article {std::move(body), headings(publication.sections), std::nullopt, readingDetails(*this, revision)};
}

} // namespace nvl
