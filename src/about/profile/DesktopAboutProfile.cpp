/*
 * Turns a JSON document that holds one object for each language code into profiles, and picks the
 * one to show for a language. Bytes pass from the file through the parser to small readers, which
 * build the nested lists from the inside out. The readers check nothing themselves: a fault
 * travels as an exception up to the decoder, where it becomes an empty result. The bundle's
 * profiles are loaded once and shared by later lookups.
 */
#include "about/profile/DesktopAboutProfile.h"

#include "platform/Bundle.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// An empty array gives an empty list, for which the approach chapter builds no keyword line.
QStringList readKeywords(const json::Array &array)
{
    QStringList keywords;
    keywords.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index)
        keywords.append(array.string(index));
    return keywords;
}

DesktopAboutProfile::Journey readJourney(const json::Object &object)
{
    return {
        .tag = object.string(u"tag"_s),
        .title = object.string(u"title"_s),
        .body = object.string(u"body"_s),
    };
}

DesktopAboutProfile::Method readMethod(const json::Object &object)
{
    return {
        .tag = object.string(u"tag"_s),
        .title = object.string(u"title"_s),
        .lead = object.string(u"lead"_s),
        .body = object.string(u"body"_s),
        .keywords = readKeywords(object.array(u"keywords"_s)),
    };
}

// Record appears in no parameter, so the caller has to name it, while Read is deduced. The array's
// order is kept, and the first element that throws ends the whole list.
template<typename Record, typename Read> QList<Record> readList(const json::Array &array, Read read)
{
    QList<Record> records;
    records.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index)
        records.append(read(array.object(index)));
    return records;
}

DesktopAboutProfile readProfile(const json::Object &object)
{
    // Designated initializers must follow the order in which the struct declares its members, so a
    // new field goes in the same place in both.
    return {
        .role = object.string(u"role"_s),
        .focus = object.string(u"focus"_s),
        .intro = object.string(u"intro"_s),
        .statement = object.string(u"statement"_s),
        .journeyTitle = object.string(u"journeyTitle"_s),
        .journeySubtitle = object.string(u"journeySubtitle"_s),
        .journeys = readList<DesktopAboutProfile::Journey>(object.array(u"journeys"_s), readJourney),
        .methodTitle = object.string(u"methodTitle"_s),
        .methodSubtitle = object.string(u"methodSubtitle"_s),
        .methods = readList<DesktopAboutProfile::Method>(object.array(u"methods"_s), readMethod),
        .filmTitle = object.string(u"filmTitle"_s),
        .filmSummary = object.string(u"filmSummary"_s),
        .contactTitle = object.string(u"contactTitle"_s),
        .contactSummary = object.string(u"contactSummary"_s),
    };
}

} // namespace

const DesktopAboutProfile::Editions &DesktopAboutProfile::editions()
{
    // A failed load is kept too: the empty hash stays, and the lookup by language then gives
    // nothing until a restart.
    static const Editions loaded = readEditions(Bundle::resourcePath(u"Profile/about-profile.json"_s));
    return loaded;
}

DesktopAboutProfile::Editions DesktopAboutProfile::readEditions(const QString &path)
{
    const std::optional<QByteArray> read = Bundle::readFile(path);
    if (!read)
        return {};
    const QByteArray &bytes = *read;
    return decodeEditions(bytes);
}

DesktopAboutProfile::Editions DesktopAboutProfile::decodeEditions(const QByteArray &bytes)
{
    // The bundle's own file: a fault means a broken build, which the page answers with
    // its empty state rather than a message.
    try {
        const json::Object document(json::parse(bytes));
        // Filled inside the try block, so a fault in the third edition also discards the two
        // already read.
        Editions editions;
        for (const QString &code : document.keys())
            editions.insert(code, readProfile(document.object(code)));
        return editions;
    } catch (const json::JsonError &) {
        return {};
    }
}

// The key must equal raw(language) exactly. With "en" alone in the hash, any other language gets
// the English texts.
std::optional<DesktopAboutProfile> DesktopAboutProfile::forLanguage(const Editions &editions, Language language)
{
    if (const auto own = editions.constFind(raw(language)); own != editions.constEnd())
        return *own;
    if (const auto english = editions.constFind(u"en"_s); english != editions.constEnd())
        return *english;
    return std::nullopt;
}

std::optional<DesktopAboutProfile> DesktopAboutProfile::forLanguage(Language language)
{
    return forLanguage(editions(), language);
}

} // namespace nvl
