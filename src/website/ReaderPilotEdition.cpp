/*
 * Converts a reader-feed edition between JSON and its structs, in both directions. Each fromJson()
 * wraps the value in a json::Object and hands it to a decode function in the anonymous namespace,
 * which fills a local struct and returns it, so a json::JsonError leaves the caller without a
 * half-filled record. The edition's decoder reads its own fields first, then the optional rich
 * text, then the publication. ReaderPilotCache stores editions through the same pair, so a key
 * changed on one side must change on the other.
 */
#include "website/ReaderPilotEdition.h"

#include "library/RecordJson.h"
#include "platform/Json.h"
#include "website/PilotJson.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

ReaderPilotEdition::Block decodeBlock(const json::Object &object)
{
    ReaderPilotEdition::Block block;
    block.id = object.integer(u"id"_s);
    block.kind = object.string(u"kind"_s);
    block.text = object.string(u"text"_s);
    // Read for every kind, not only "link" and "image"; nothing here ties the address to the kind.
    block.url = pilotjson::optionalUrl(object, u"url"_s);
    return block;
}

ReaderPilotEdition::Section decodeSection(const json::Object &object)
{
    ReaderPilotEdition::Section section;
    section.id = object.string(u"id"_s);
    // The struct's default of 2 is no fallback: a section without a level fails to decode.
    section.level = object.integer(u"level"_s);
    section.title = object.string(u"title"_s);
    section.blockId = object.integer(u"blockId"_s);
    return section;
}

// Attachments never fail an edition: a key that is absent, null or not an array means
// none, and elements that are not attachments are left out.
std::optional<QList<PublishedAttachment>> decodeAttachments(const json::Object &object)
{
    // Taken from the raw object because the checked array() accessor would make a wrong type an
    // error; here absent, null and wrong types all end at the same isArray() test.
    const QJsonValue value = object.raw().value(u"attachments"_s);
    if (!value.isArray())
        return std::nullopt;
    // From here on the result has a value, even if no element decodes: three elements with a bad
    // second give a list of two, and a single bad one gives an empty list.
    QList<PublishedAttachment> attachments;
    for (const QJsonValue &element : value.toArray()) {
        if (std::optional<PublishedAttachment> attachment
            = ReaderPilotEdition::OptionalAttachment::fromJson(element).attachment)
            attachments.append(std::move(*attachment));
    }
    return attachments;
}

ReaderPilotEdition::Publication decodePublication(const json::Object &object)
{
    ReaderPilotEdition::Publication publication;
    publication.version = object.string(u"version"_s);
    publication.sections = recordjson::list<ReaderPilotEdition::Section>(object.array(u"sections"_s));
    publication.figures = recordjson::list<PublishedFigure>(object.array(u"figures"_s));
    publication.attachments = decodeAttachments(object);
    return publication;
}

ReaderPilotEdition decodeEdition(const json::Object &object)
{
    ReaderPilotEdition edition;
    edition.schemaVersion = object.integer(u"schemaVersion"_s);
    edition.id = object.string(u"id"_s);
    // The two languages are read independently and may differ; ReaderPilotCache::load() checks
    // both against the identity.
    edition.locale = recordjson::language(object, u"locale"_s);
    edition.readingLocale = recordjson::language(object, u"readingLocale"_s);
    edition.url = pilotjson::url(object, u"url"_s);
    edition.blocks = recordjson::list<ReaderPilotEdition::Block>(object.array(u"blocks"_s));
    if (object.has(u"richText"_s)) {
        // Malformed rich text fails the whole edition, unlike a malformed attachment. An inner
        // path "a.b" becomes "richText.a.b", and an empty one becomes "richText" without a
        // trailing dot.
        try {
            edition.richText = PilotRichText::fromJson(object.value(u"richText"_s));
        } catch (const json::JsonError &error) {
            // The rich text decodes without knowing where it sits; put its place in front.
            throw json::JsonError(
                u"richText"_s + (error.path().isEmpty() ? QString() : u'.' + error.path()), error.problem());
        }
    }
    edition.publication = decodePublication(object.object(u"publication"_s));
    return edition;
}

} // namespace

QJsonObject ReaderPilotEdition::Block::toJson() const
{
    QJsonObject object {{u"id"_s, id}, {u"kind"_s, kind}, {u"text"_s, text}};
    pilotjson::insertOptional(object, u"url"_s, url);
    return object;
}

ReaderPilotEdition::Block ReaderPilotEdition::Block::fromJson(const QJsonValue &value)
{
    return decodeBlock(json::Object(value));
}

QJsonObject ReaderPilotEdition::Section::toJson() const
{
    return {{u"id"_s, id}, {u"level"_s, level}, {u"title"_s, title}, {u"blockId"_s, blockId}};
}

ReaderPilotEdition::Section ReaderPilotEdition::Section::fromJson(const QJsonValue &value)
{
    return decodeSection(json::Object(value));
}

ReaderPilotEdition::OptionalAttachment ReaderPilotEdition::OptionalAttachment::fromJson(const QJsonValue &value)
{
    // Catching per element keeps one bad attachment from unwinding the loop in decodeAttachments()
    // and losing its neighbours.
    try {
        return {PublishedAttachment::fromJson(value)};
    } catch (const json::JsonError &) {
        // A companion file the reader cannot describe is simply not offered.
        return {};
    }
}

QJsonObject ReaderPilotEdition::Publication::toJson() const
{
    QJsonObject object {
        {u"version"_s, version},
        {u"sections"_s, pilotjson::array(sections)},
        {u"figures"_s, pilotjson::array(figures)},
    };
    // Tests presence, not emptiness: an empty list is written as [], so it stays distinct from no
    // list when read back. Elements dropped while decoding are not written again.
    if (attachments)
        object.insert(u"attachments"_s, pilotjson::array(*attachments));
    return object;
}

ReaderPilotEdition::Publication ReaderPilotEdition::Publication::fromJson(const QJsonValue &value)
{
    return decodePublication(json::Object(value));
}

QJsonObject ReaderPilotEdition::toJson() const
{
    // ReaderPilotCache::load() compares the id, both languages and the address read back with the
    // identity, so a cache file whose values changed here would no longer be found.
    QJsonObject object {
        {u"schemaVersion"_s, schemaVersion},
        {u"id"_s, id},
        {u"locale"_s, raw(locale)},
        {u"readingLocale"_s, raw(readingLocale)},
        {u"url"_s, url.text()},
        {u"blocks"_s, pilotjson::array(blocks)},
        {u"publication"_s, publication.toJson()},
    };
    if (richText)
        object.insert(u"richText"_s, richText->toJson());
    return object;
}

ReaderPilotEdition ReaderPilotEdition::fromJson(const QJsonValue &value)
{
    return decodeEdition(json::Object(value));
}

} // namespace nvl
