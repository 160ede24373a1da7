/*
 * Checks the way of the profile texts from JSON to a page: decoding a document of editions keyed
 * by language code, reading one from disk, and choosing the edition for a language. The helpers
 * build one valid edition and derive altered copies from it, so a faulty case differs from a good
 * one in a single place. The last test leaves the made-up data and examines the editions the
 * program itself loads.
 */
#include "about/profile/DesktopAboutProfile.h"
#include "platform/Bundle.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// A complete edition whose texts start with `mark`, so editions can be told apart.
QJsonObject edition(const QString &mark)
{
    // Twelve texts, four journeys and five methods, the same shape the bundle test at the end asks
    // of the real editions.
    QJsonObject profile;
    // With the mark "EN" the member "role" holds "EN role", which tells a test both the edition
    // and the key a value came from.
    for (const char *key : {"role", "focus", "intro", "statement", "journeyTitle", "journeySubtitle", "methodTitle",
             "methodSubtitle", "filmTitle", "filmSummary", "contactTitle", "contactSummary"})
        profile.insert(QLatin1StringView(key), QString(mark + u' ' + QLatin1StringView(key)));
    QJsonArray journeys;
    for (int index = 0; index < 4; ++index)
        journeys.append(
            QJsonObject {{u"tag"_s, QString(mark + u" tag"_s)}, {u"title"_s, u"Journey"_s}, {u"body"_s, u"Body"_s}});
    profile.insert(u"journeys"_s, journeys);
    // The methods carry no mark, so they read the same in each edition; the texts above and the
    // journeys' tags are what tell editions apart.
    QJsonArray methods;
    for (int index = 0; index < 5; ++index)
        methods.append(QJsonObject {{u"tag"_s, u"Tag"_s}, {u"title"_s, u"Method"_s}, {u"lead"_s, u"Lead"_s},
            {u"body"_s, u"Body"_s}, {u"keywords"_s, QJsonArray {u"one"_s, u"two"_s}}});
    profile.insert(u"methods"_s, methods);
    return profile;
}

QByteArray bytes(const QJsonObject &document)
{
    // Compact output ends at the closing brace with no newline after it. The case of a file cut
    // short relies on this: dropping the last byte removes the brace and leaves invalid JSON.
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

QJsonObject withMember(QJsonObject object, const QString &key, const QJsonValue &value)
{
    // Works on a copy, so the caller's object stays as it was. An existing member of that name is
    // replaced, a new name is added.
    object.insert(key, value);
    return object;
}

// The first element of an edition's array, changed by `change`.
QJsonObject withFirstOf(QJsonObject profile, const QString &array, const std::function<void(QJsonObject &)> &change)
{
    // toArray and toObject give copies, so a change to the element reaches the profile only by
    // putting the element back into the array and the array back into the profile.
    QJsonArray items = profile.value(array).toArray();
    QJsonObject first = items.at(0).toObject();
    change(first);
    items.replace(0, first);
    profile.insert(array, items);
    return profile;
}

TEST(DesktopAboutProfile, ReadsEveryMemberOfAnEdition)
{
    const auto editions = DesktopAboutProfile::decodeEditions(bytes({{u"en"_s, edition(u"EN"_s)}}));
    // Checked first because value() on a missing key would give a default profile, and the
    // failures below would then hide the real cause.
    ASSERT_EQ(editions.size(), 1);
    const DesktopAboutProfile &profile = editions.value(u"en"_s);
    EXPECT_EQ(profile.role, u"EN role"_s);
    EXPECT_EQ(profile.journeySubtitle, u"EN journeySubtitle"_s);
    EXPECT_EQ(profile.contactSummary, u"EN contactSummary"_s);
    // The length is asserted, not just expected, because at() needs a valid index.
    ASSERT_EQ(profile.journeys.size(), 4);
    EXPECT_EQ(profile.journeys.at(0), (DesktopAboutProfile::Journey {u"EN tag"_s, u"Journey"_s, u"Body"_s}));
    ASSERT_EQ(profile.methods.size(), 5);
    EXPECT_EQ(profile.methods.at(4).keywords, (QStringList {u"one"_s, u"two"_s}));
}

TEST(DesktopAboutProfile, NoFileGivesNoEditions)
{
    const QTemporaryDir dir;
    // The folder is real but nothing was written into it, so this path names a missing file; the
    // next line passes no path at all.
    EXPECT_TRUE(DesktopAboutProfile::readEditions(dir.filePath(u"about-profile.json"_s)).isEmpty());
    EXPECT_TRUE(DesktopAboutProfile::readEditions(QString()).isEmpty());
    // A folder where the file should be cannot be read either.
    EXPECT_TRUE(DesktopAboutProfile::readEditions(dir.path()).isEmpty());
}

TEST(DesktopAboutProfile, ReadsAFile)
{
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"about-profile.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes({{u"en"_s, edition(u"EN"_s)}, {u"zh"_s, edition(u"ZH"_s)}}));
    // Closing writes out the buffered bytes before readEditions opens the same path through its
    // own handle.
    file.close();
    const auto editions = DesktopAboutProfile::readEditions(path);
    EXPECT_EQ(editions.size(), 2);
    EXPECT_EQ(editions.value(u"zh"_s).role, u"ZH role"_s);
}

TEST(DesktopAboutProfile, OneFaultAnywhereLoadsNothing)
{
    // Most cases put a damaged Korean edition beside a good English one. An empty result then
    // shows that one fault rejects the whole document, not just the edition it sits in. The last
    // three cases damage the document as a whole.
    const QJsonObject good = edition(u"KO"_s);
    QJsonObject lacking = good;
    lacking.remove(u"contactSummary"_s);
    const struct
    {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"an edition lacks a key", bytes({{u"en"_s, edition(u"EN"_s)}, {u"ko"_s, lacking}})},
        {"a journey lacks its tag",
            bytes({{u"en"_s, edition(u"EN"_s)},
                {u"ko"_s, withFirstOf(good, u"journeys"_s, [](QJsonObject &journey) { journey.remove(u"tag"_s); })}})},
        {"keywords are a string",
            bytes({{u"en"_s, edition(u"EN"_s)},
                {u"ko"_s,
                    withFirstOf(good, u"methods"_s,
                        [](QJsonObject &method) { method.insert(u"keywords"_s, u"one, two"_s); })}})},
        {"a keyword is a number",
            bytes({{u"en"_s, edition(u"EN"_s)},
                {u"ko"_s,
                    withFirstOf(good, u"methods"_s,
                        [](QJsonObject &method) {
                            // The first keyword is valid and the second is not, so looking at the
                            // first element alone would miss the fault.
                            method.insert(u"keywords"_s, QJsonArray {u"one"_s, 2});
                        })}})},
        {"a key is null",
            bytes({{u"en"_s, edition(u"EN"_s)}, {u"ko"_s, withMember(good, u"role"_s, QJsonValue::Null)}})},
        {"a text is a number", bytes({{u"en"_s, edition(u"EN"_s)}, {u"ko"_s, withMember(good, u"intro"_s, 7)}})},
        {"journeys are an object",
            bytes({{u"en"_s, edition(u"EN"_s)}, {u"ko"_s, withMember(good, u"journeys"_s, QJsonObject {})}})},
        {"an edition is not an object", bytes({{u"en"_s, edition(u"EN"_s)}, {u"ko"_s, u"Korean"_s}})},
        {"the file is an array", "[]"},
        {"the file is cut short", bytes({{u"en"_s, edition(u"EN"_s)}}).chopped(1)},
        {"the file is empty", ""},
    };
    for (const auto &faulty : cases) {
        const auto editions = DesktopAboutProfile::decodeEditions(faulty.file);
        EXPECT_TRUE(editions.isEmpty()) << faulty.name;
        // With nothing loaded there is no English edition to fall back on either, so each language
        // has to come out empty.
        for (const Language language : allLanguages)
            EXPECT_FALSE(DesktopAboutProfile::forLanguage(editions, language).has_value()) << faulty.name;
    }
}

TEST(DesktopAboutProfile, ExtraKeysAreIgnored)
{
    // One unknown member at the top of the edition and one inside a method: neither level may
    // treat an extra key as a fault.
    QJsonObject profile = withMember(edition(u"EN"_s), u"subtitle"_s, u"unused"_s);
    profile = withFirstOf(profile, u"methods"_s, [](QJsonObject &method) { method.insert(u"figure"_s, 3); });
    const auto editions = DesktopAboutProfile::decodeEditions(bytes({{u"en"_s, profile}}));
    ASSERT_EQ(editions.size(), 1);
    EXPECT_EQ(editions.value(u"en"_s).role, u"EN role"_s);
}

TEST(DesktopAboutProfile, APageShowsItsOwnEditionElseTheEnglishOne)
{
    const auto editions
        = DesktopAboutProfile::decodeEditions(bytes({{u"en"_s, edition(u"EN"_s)}, {u"zh"_s, edition(u"ZH"_s)}}));
    // Chinese has its own edition and must not get the English one, although both are loaded.
    EXPECT_EQ(DesktopAboutProfile::forLanguage(editions, Language::zh)->role, u"ZH role"_s);
    EXPECT_EQ(DesktopAboutProfile::forLanguage(editions, Language::en)->role, u"EN role"_s);
    // Japanese has no edition here, so the English text stands in.
    EXPECT_EQ(DesktopAboutProfile::forLanguage(editions, Language::ja)->role, u"EN role"_s);

    const auto withoutEnglish = DesktopAboutProfile::decodeEditions(bytes({{u"zh"_s, edition(u"ZH"_s)}}));
    EXPECT_EQ(DesktopAboutProfile::forLanguage(withoutEnglish, Language::zh)->role, u"ZH role"_s);
    // The fallback is English alone: a Chinese edition is loaded, yet Japanese gets nothing rather
    // than a text in a third language.
    EXPECT_FALSE(DesktopAboutProfile::forLanguage(withoutEnglish, Language::ja).has_value());
    EXPECT_FALSE(DesktopAboutProfile::forLanguage({}, Language::en).has_value());
}

TEST(DesktopAboutProfile, TheBundleHoldsSevenCompleteEditions)
{
    // Held by reference, not copied, because the last check compares its address with that of a
    // second call.
    const auto &editions = DesktopAboutProfile::editions();
    // On failure the message gives the path of the resource, which tells a missing or misplaced
    // file from a wrong one.
    ASSERT_EQ(editions.size(), 7) << qPrintable(Bundle::resourcePath(u"Profile/about-profile.json"_s));
    for (const Language language : allLanguages) {
        // The checks inside the loop do not name the language, so the trace adds its code to their
        // failure messages.
        SCOPED_TRACE(qPrintable(raw(language)));
        // Seven editions could still include a wrong code, so each language is looked up by its
        // own key as well.
        ASSERT_TRUE(editions.contains(raw(language)));
        const DesktopAboutProfile &profile = editions.value(raw(language));
        // Trimmed first, so a text made of nothing but spaces counts as empty.
        for (const QString &text : {profile.role, profile.focus, profile.intro, profile.statement, profile.journeyTitle,
                 profile.journeySubtitle, profile.methodTitle, profile.methodSubtitle, profile.filmTitle,
                 profile.filmSummary, profile.contactTitle, profile.contactSummary})
            EXPECT_FALSE(text.trimmed().isEmpty());
        ASSERT_EQ(profile.journeys.size(), 4);
        for (const auto &journey : profile.journeys)
            EXPECT_FALSE(journey.tag.isEmpty() || journey.title.isEmpty() || journey.body.isEmpty());
        // One method for each figure of the particle scene.
        ASSERT_EQ(profile.methods.size(), 5);
        for (const auto &method : profile.methods) {
            EXPECT_FALSE(
                method.tag.isEmpty() || method.title.isEmpty() || method.lead.isEmpty() || method.body.isEmpty());
            EXPECT_FALSE(method.keywords.isEmpty());
        }
    }
    // The same load every time.
    EXPECT_EQ(&DesktopAboutProfile::editions(), &editions);
}

} // namespace
} // namespace nvl
