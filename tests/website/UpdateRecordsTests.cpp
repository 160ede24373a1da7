/*
 * Pins down how update records read from the website are decoded, judged and compared, from a
 * single download up to the whole manifest. Helpers build one good record of each kind twice, as a
 * C++ value and as JSON, and the two forms have to agree because the decoding tests compare them
 * for equality. Most tests walk a table whose rows either hold a complete input or change a fresh
 * copy of the good record in one place, so a failing row points at one rule. Decoding and judging
 * stay separate: fromJson throws on wrong shapes, while valid, usable, isNewer and compatible
 * answer about values that already exist.
 */
#include "library/LibraryDatabase.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "website/AppVersion.h"
#include "website/ApplicationRelease.h"
#include "website/LibraryOffer.h"
#include "website/SystemDescription.h"
#include "website/UpdateManifest.h"
#include "website/UpdatePayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// Holds 64 hexadecimal digits in lower case, the form that valid accepts. The tables derive their
// bad digests from it: left(63) is one digit short, an added '0' makes 65, and toUpper alters only
// the letters, so a refusal there is about case alone.
const QString digest = u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"_s;

// "{host}" stands for the website host, so the tables hold whatever the build chose.
Url onWebsite(const char16_t *pattern)
{
    // A pattern without the placeholder passes through unchanged, which is how the tables get a
    // foreign host and a relative address.
    return Url(QString::fromUtf16(pattern).replace(u"{host}"_s, websiteHost()));
}

// The default of 1000 bytes lies below the limit of 5000 used in the payload test, so rows that
// leave the size out are judged by their address and extension alone.
UpdatePayload payload(const char16_t *url, qint64 bytes = 1000)
{
    return {onWebsite(url), digest, bytes};
}

// Has to match applicationJson field by field, since the decoding tests expect one to turn into
// the other. The notes stay nullopt because that JSON has no such key.
ApplicationRelease goodApplication()
{
    return {u"2.4.1"_s, 57, u"14.0"_s, payload(u"https://{host}/downloads/macos/Norvale-2.4.1.dmg"), std::nullopt};
}

// The counterpart of libraryJson. Its release id is 12 characters long, which leaves room for rows
// that are too short or too long.
LibraryOffer goodLibraryOffer()
{
    return {u"2026.09.26-1"_s, payload(u"https://{host}/downloads/macos/Library.sqlite")};
}

// Writes the object out as text and parses it again, so the decoders receive what json::parse
// yields and not a value assembled in memory.
QJsonValue parsed(const QJsonObject &object)
{
    return json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject payloadJson(const QString &fileName)
{
    // Takes the address from website() where onWebsite fills in websiteHost(). Both routes have to
    // give the same Url, or the comparisons of decoded records with the good ones fail.
    const QString url = website().text() + u"/downloads/macos/"_s + fileName;
    return {{u"url"_s, url}, {u"sha256"_s, digest}, {u"bytes"_s, 1000}};
}

// Carries the required keys and a build but no notes. Tests that need a different shape edit their
// own copy, as each call returns a new object.
QJsonObject applicationJson()
{
    return {{u"version"_s, u"2.4.1"_s}, {u"build"_s, 57}, {u"minimumMacOS"_s, u"14.0"_s},
        {u"download"_s, payloadJson(u"Norvale-2.4.1.dmg"_s)}};
}

QJsonObject libraryJson()
{
    return {{u"releaseId"_s, u"2026.09.26-1"_s}, {u"download"_s, payloadJson(u"Library.sqlite"_s)}};
}

std::vector<qint64> numbersOf(const char16_t *text)
{
    // Unwraps the plain vector from the version, so a failed comparison prints the numbers
    // themselves.
    return ApplicationRelease::numbers(QStringView(text)).numbers;
}

} // namespace

TEST(UpdatePayload, ValidityFollowsAddressSizeAndDigestRules)
{
    // Passed to valid by the caller instead of being a property of the payload, so a small round
    // number is enough to try both sides: 5000 passes and 5001 does not.
    constexpr qint64 limit = 5000;
    struct Case
    {
        const char *name;
        UpdatePayload payload;
        // Given without the dot. It also decides which folders are allowed, as the dmg and sqlite
        // rows for /downloads/apps/macos/ show.
        const char16_t *extension;
        bool valid;
    };
    // Images may lie in either folder, packages only in /downloads/macos/, and in both cases
    // directly inside it. The path is judged after percent-decoding: %4Eorvale.dmg becomes
    // Norvale.dmg and passes, whereas old%2FNorvale.dmg becomes old/Norvale.dmg and counts as a
    // sub-folder. An empty query or fragment is refused like a filled one, so a bare '?' or '#'
    // must not be lost when the address is parsed. Port 443 is refused even though it is the
    // default for https.
    const Case cases[] = {
        {"image in /downloads/macos/", payload(u"https://{host}/downloads/macos/Norvale.dmg"), u"dmg", true},
        {"image in /downloads/apps/macos/", payload(u"https://{host}/downloads/apps/macos/Norvale.dmg"), u"dmg", true},
        {"package in /downloads/macos/", payload(u"https://{host}/downloads/macos/Library.sqlite"), u"sqlite", true},
        {"package in /downloads/apps/macos/", payload(u"https://{host}/downloads/apps/macos/Library.sqlite"), u"sqlite",
            false},
        {"image in a sub-folder", payload(u"https://{host}/downloads/macos/old/Norvale.dmg"), u"dmg", false},
        {"image in a sub-folder of apps", payload(u"https://{host}/downloads/apps/macos/old/Norvale.dmg"), u"dmg",
            false},
        {"image in /downloads/", payload(u"https://{host}/downloads/Norvale.dmg"), u"dmg", false},
        {"image in /downloads/apps/", payload(u"https://{host}/downloads/apps/Norvale.dmg"), u"dmg", false},
        {"folder in capitals", payload(u"https://{host}/downloads/MacOS/Norvale.dmg"), u"dmg", false},
        {"no file name", payload(u"https://{host}/downloads/macos/"), u"dmg", false},
        {"trailing slash", payload(u"https://{host}/downloads/macos/Norvale.dmg/"), u"dmg", false},
        {"query", payload(u"https://{host}/downloads/macos/Norvale.dmg?v=2"), u"dmg", false},
        {"empty query", payload(u"https://{host}/downloads/macos/Norvale.dmg?"), u"dmg", false},
        {"fragment", payload(u"https://{host}/downloads/macos/Norvale.dmg#top"), u"dmg", false},
        {"empty fragment", payload(u"https://{host}/downloads/macos/Norvale.dmg#"), u"dmg", false},
        {"www alias", payload(u"https://www.{host}/downloads/macos/Norvale.dmg"), u"dmg", false},
        {"http", payload(u"http://{host}/downloads/macos/Norvale.dmg"), u"dmg", false},
        {"explicit port 443", payload(u"https://{host}:443/downloads/macos/Norvale.dmg"), u"dmg", false},
        {"user info", payload(u"https://reader@{host}/downloads/macos/Norvale.dmg"), u"dmg", false},
        {"another host", payload(u"https://elsewhere.example/downloads/macos/Norvale.dmg"), u"dmg", false},
        {"relative address", payload(u"/downloads/macos/Norvale.dmg"), u"dmg", false},
        {"extension in capitals", payload(u"https://{host}/downloads/macos/Norvale.DMG"), u"dmg", false},
        {"other extension", payload(u"https://{host}/downloads/macos/Norvale.zip"), u"dmg", false},
        {"no extension", payload(u"https://{host}/downloads/macos/Norvale"), u"dmg", false},
        {"extension of the package asked of an image", payload(u"https://{host}/downloads/macos/Norvale.dmg"),
            u"sqlite", false},
        {"percent-encoded letter is decoded", payload(u"https://{host}/downloads/macos/%4Eorvale.dmg"), u"dmg", true},
        {"encoded space", payload(u"https://{host}/downloads/macos/Nor%20vale.dmg"), u"dmg", false},
        {"encoded slash makes a sub-folder", payload(u"https://{host}/downloads/macos/old%2FNorvale.dmg"), u"dmg",
            false},
        {"dot segment", payload(u"https://{host}/downloads/apps/../macos/Norvale.dmg"), u"dmg", false},
        {"non-ASCII file name", payload(u"https://{host}/downloads/macos/N%C3%B6rvale.dmg"), u"dmg", false},
        {"0 bytes", payload(u"https://{host}/downloads/macos/Norvale.dmg", 0), u"dmg", false},
        {"1 byte", payload(u"https://{host}/downloads/macos/Norvale.dmg", 1), u"dmg", true},
        {"exactly the limit", payload(u"https://{host}/downloads/macos/Norvale.dmg", limit), u"dmg", true},
        {"one byte over the limit", payload(u"https://{host}/downloads/macos/Norvale.dmg", limit + 1), u"dmg", false},
        {"negative size", payload(u"https://{host}/downloads/macos/Norvale.dmg", -1), u"dmg", false},
        {"digest in capitals", {onWebsite(u"https://{host}/downloads/macos/Norvale.dmg"), digest.toUpper(), 1000},
            u"dmg", false},
        {"digest of 63 digits", {onWebsite(u"https://{host}/downloads/macos/Norvale.dmg"), digest.left(63), 1000},
            u"dmg", false},
        {"digest of 65 digits", {onWebsite(u"https://{host}/downloads/macos/Norvale.dmg"), digest + u'0', 1000}, u"dmg",
            false},
        {"digest with a final line feed",
            {onWebsite(u"https://{host}/downloads/macos/Norvale.dmg"), digest + u'\n', 1000}, u"dmg", false},
    };
    for (const Case &item : cases) {
        // Shows the address after the host has been filled in, since that is what valid saw. The
        // name becomes a std::string first because two character pointers cannot be added.
        SCOPED_TRACE(std::string(item.name) + ": " + item.payload.url.text().toStdString());
        EXPECT_EQ(item.payload.valid(QStringView(item.extension), limit), item.valid);
    }
}

TEST(UpdatePayload, DecodesUrlDigestAndSize)
{
    // Covers all three fields at once through the equality of payloads, including the default size
    // of 1000 that both helpers use.
    const UpdatePayload decoded = UpdatePayload::fromJson(parsed(payloadJson(u"Library.sqlite"_s)));
    EXPECT_EQ(decoded, payload(u"https://{host}/downloads/macos/Library.sqlite"));

    struct Case
    {
        const char *name;
        // Edits the good JSON in place, so everything the row does not touch stays decodable and
        // the exception can only come from the one change.
        std::function<void(QJsonObject &)> change;
    };
    // A size is never converted or rounded: the text "1000" and the number 1000.5 both fail. Null
    // fails as well, unlike the build of an application, where null means absent.
    const Case cases[] = {
        {"url missing", [](QJsonObject &o) { o.remove(u"url"_s); }},
        {"sha256 missing", [](QJsonObject &o) { o.remove(u"sha256"_s); }},
        {"bytes missing", [](QJsonObject &o) { o.remove(u"bytes"_s); }},
        {"bytes null", [](QJsonObject &o) { o[u"bytes"_s] = QJsonValue::Null; }},
        {"bytes as text", [](QJsonObject &o) { o[u"bytes"_s] = u"1000"_s; }},
        {"bytes with a fraction", [](QJsonObject &o) { o[u"bytes"_s] = 1000.5; }},
        {"url as a number", [](QJsonObject &o) { o[u"url"_s] = 1; }},
        {"url that is no URL", [](QJsonObject &o) { o[u"url"_s] = u"https://exa mple/x.dmg"_s; }},
        {"empty url", [](QJsonObject &o) { o[u"url"_s] = u""_s; }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Built anew for each row, otherwise the keys removed by earlier rows would still be
        // missing and later rows would throw for the wrong reason.
        QJsonObject object = payloadJson(u"Library.sqlite"_s);
        item.change(object);
        // The text made by QJsonDocument is well formed, so the exception comes from the decoder
        // and not from the parser. An address that cannot be read has to surface as JsonError too,
        // not as some other type of exception.
        EXPECT_THROW(UpdatePayload::fromJson(parsed(object)), json::JsonError);
    }
}

TEST(ApplicationRelease, ValidityFollowsVersionBuildAndImageRules)
{
    struct Case
    {
        const char *name;
        // Receives a copy of goodApplication. The first row changes nothing and proves that the
        // starting point is valid; without it, the rows expecting false could pass for an
        // unrelated reason.
        std::function<void(ApplicationRelease &)> change;
        bool valid;
    };
    // A build may be missing, but one that is present has to be at least 1. A version needs
    // exactly three numbers of up to four digits, so 1234.0.9999 passes and 12345.0.0 fails; the
    // minimum takes two or three numbers. The rows with a line feed matter because '$' in a
    // regular expression also matches just before a final line feed. The full-width digit matters
    // because Qt's isDigit accepts it, although it is not an ASCII digit.
    const Case cases[] = {
        {"a good release", [](ApplicationRelease &) {}, true},
        {"without a build", [](ApplicationRelease &r) { r.build.reset(); }, true},
        {"build 1", [](ApplicationRelease &r) { r.build = 1; }, true},
        {"build 0", [](ApplicationRelease &r) { r.build = 0; }, false},
        {"negative build", [](ApplicationRelease &r) { r.build = -3; }, false},
        {"version of four-digit numbers", [](ApplicationRelease &r) { r.version = u"1234.0.9999"_s; }, true},
        {"version with a five-digit number", [](ApplicationRelease &r) { r.version = u"12345.0.0"_s; }, false},
        {"version of two numbers", [](ApplicationRelease &r) { r.version = u"2.4"_s; }, false},
        {"version of four numbers", [](ApplicationRelease &r) { r.version = u"2.4.1.0"_s; }, false},
        {"version with an empty number", [](ApplicationRelease &r) { r.version = u"2..1"_s; }, false},
        {"version with a prefix", [](ApplicationRelease &r) { r.version = u"v2.4.1"_s; }, false},
        {"version with a sign", [](ApplicationRelease &r) { r.version = u"+2.4.1"_s; }, false},
        {"version with a final line feed", [](ApplicationRelease &r) { r.version = u"2.4.1\n"_s; }, false},
        {"version with full-width digits", [](ApplicationRelease &r) { r.version = u"\uFF12.4.1"_s; }, false},
        {"minimum 14", [](ApplicationRelease &r) { r.minimumMacOS = u"14"_s; }, false},
        {"minimum 14.0.1", [](ApplicationRelease &r) { r.minimumMacOS = u"14.0.1"_s; }, true},
        {"minimum 14.0.100", [](ApplicationRelease &r) { r.minimumMacOS = u"14.0.100"_s; }, false},
        {"minimum 140.0", [](ApplicationRelease &r) { r.minimumMacOS = u"140.0"_s; }, false},
        {"minimum of four numbers", [](ApplicationRelease &r) { r.minimumMacOS = u"14.0.1.2"_s; }, false},
        {"minimum with a final line feed", [](ApplicationRelease &r) { r.minimumMacOS = u"14.0\n"_s; }, false},
        {"image of the largest size",
            [](ApplicationRelease &r) { r.download.bytes = ApplicationRelease::maxDownloadBytes; }, true},
        {"image one byte too large",
            [](ApplicationRelease &r) { r.download.bytes = ApplicationRelease::maxDownloadBytes + 1; }, false},
        {"image in the apps folder",
            [](ApplicationRelease &r) { r.download = payload(u"https://{host}/downloads/apps/macos/N.dmg"); }, true},
        {"download that is no image",
            [](ApplicationRelease &r) { r.download = payload(u"https://{host}/downloads/macos/Library.sqlite"); },
            false},
        {"image digest in capitals", [](ApplicationRelease &r) { r.download.sha256 = digest.toUpper(); }, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        ApplicationRelease release = goodApplication();
        item.change(release);
        EXPECT_EQ(release.valid(), item.valid);
    }
    // 500 * 1024 * 1024 bytes. The size rows above are written in terms of the constant and would
    // follow a changed value without failing, so the number itself is pinned here.
    EXPECT_EQ(ApplicationRelease::maxDownloadBytes, 524288000);
}

TEST(ApplicationRelease, IdentityIsVersionColonBuild)
{
    ApplicationRelease release = goodApplication();
    EXPECT_EQ(release.id(), u"2.4.1:57"_s);
    // A missing build is written as 0. That cannot collide with the id of a valid release that has
    // a build, because such a build starts at 1.
    release.build.reset();
    EXPECT_EQ(release.id(), u"2.4.1:0"_s);
}

// The text is split at the dots, and a piece that is not a whole decimal integer is dropped
// without ending the scan. This is far more lenient than the version rule in valid: "1.x.3" yields
// 1 and 3 here.
TEST(ApplicationRelease, NumbersKeepEveryPieceThatIsADecimalInteger)
{
    struct Case
    {
        const char16_t *text;
        std::vector<qint64> numbers;
    };
    // A sign is part of a number, so "+5.-3" gives 5 and -3, but a sign alone or a double sign is
    // dropped, which leaves only 5 of "+-1.+.-.5". A space spoils its piece: " 1.2" gives just 2.
    // Overflow drops the piece too instead of wrapping or clamping: 9223372036854775808 is one
    // above the largest qint64, so only the 1 after the dot remains. The smallest value comes from
    // numeric_limits because its digits without the minus sign do not fit in a qint64.
    const Case cases[] = {
        {u"2.10.3", {2, 10, 3}},
        {u"1..2", {1, 2}},
        {u"1.x.3", {1, 3}},
        {u"", {}},
        {u".", {}},
        {u"14", {14}},
        {u".1.", {1}},
        {u"+5.-3", {5, -3}},
        {u"007.08", {7, 8}},
        {u"9223372036854775807", {9223372036854775807}},
        {u"-9223372036854775808", {std::numeric_limits<qint64>::min()}},
        {u"9223372036854775808.1", {1}},
        {u" 1.2", {2}},
        {u"1 .2", {2}},
        {u"1e3.4", {4}},
        {u"+-1.+.-.5", {5}},
        {u"0x10.2", {2}},
        {u"\u0663.1", {1}}, // an Arabic-Indic digit is not a decimal digit here
        {u"\uFF11.1", {1}},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(QString::fromUtf16(item.text).toStdString());
        EXPECT_EQ(numbersOf(item.text), item.numbers);
    }
}

// Length decides only when one list is a prefix of the other. {1, 2} therefore comes before {1, 2,
// 0}, with no padding by zeros, while {1, 2, 3} comes before {1, 3} despite being longer, because
// 2 < 3 settles it at the second number.
TEST(AppVersion, OrdersByFirstDifferenceThenByLength)
{
    struct Case
    {
        std::vector<qint64> earlier;
        std::vector<qint64> later;
    };
    const Case cases[] = {
        {{1, 9, 0}, {1, 10, 0}},
        {{1, 2}, {1, 2, 0}},
        {{}, {0}},
        {{2}, {10}},
        {{1, 2, 3}, {1, 3}},
        {{-1}, {0}},
        {{0, 99}, {1, 0}},
    };
    for (const Case &item : cases) {
        const AppVersion earlier {item.earlier};
        const AppVersion later {item.later};
        SCOPED_TRACE(::testing::PrintToString(item.earlier) + " before " + ::testing::PrintToString(item.later));
        EXPECT_TRUE(earlier < later);
        // Asking in both directions catches a comparison that is true either way, which would
        // break sorting and could offer an update back and forth.
        EXPECT_FALSE(later < earlier);
        EXPECT_NE(earlier, later);
    }
    // Equal versions must not be less than each other. The extra parentheses keep the commas
    // inside the braces from being taken as separators of macro arguments.
    EXPECT_FALSE((AppVersion {{1, 2, 0}} < AppVersion {{1, 2, 0}}));
    EXPECT_EQ((AppVersion {{1, 2, 0}}), (AppVersion {{1, 2, 0}}));
}

TEST(ApplicationRelease, IsNewerComparesBuildsElseVersionNumbers)
{
    struct Case
    {
        const char *name;
        const char16_t *releaseVersion;
        // Selects the rule: with a value only the builds are compared, and with nullopt only the
        // numbers of the two version texts.
        std::optional<qint64> releaseBuild;
        const char16_t *installedVersion;
        qint64 installedBuild;
        bool newer;
    };
    // Build 58 is newer than 57 even though 1.0.0 is below 2.4.1. Without a build, 1.10.0 beats
    // 1.9.0 because 10 > 9 as numbers, where text would order them the other way, and 1.2.0 beats
    // 1.2 through the prefix rule of AppVersion. The rows with installed builds -5 and 100 guard
    // against reading a missing build as 0: 0 > -5 would wrongly offer the same version again, and
    // 0 > 100 would hide 0.0.1 from an installed 0.0.0.
    const Case cases[] = {
        {"higher build with a lower version", u"1.0.0", 58, u"2.4.1", 57, true},
        {"same build", u"2.4.2", 57, u"2.4.1", 57, false},
        {"lower build", u"2.4.2", 57, u"2.4.1", 58, false},
        {"without build: numbers, not text", u"1.10.0", std::nullopt, u"1.9.0", 0, true},
        {"without build: shorter prefix is older", u"1.2.0", std::nullopt, u"1.2", 0, true},
        {"without build: same version", u"1.2.0", std::nullopt, u"1.2.0", 0, false},
        {"without build: older release", u"1.2.0", std::nullopt, u"1.3.0", 0, false},
        {"without build: the installed build is not looked at", u"1.2.0", std::nullopt, u"1.2.0", -5, false},
        {"without build: anything above 0.0.0", u"0.0.1", std::nullopt, u"0.0.0", 100, true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        ApplicationRelease release = goodApplication();
        release.version = QString::fromUtf16(item.releaseVersion);
        release.build = item.releaseBuild;
        EXPECT_EQ(release.isNewer(QString::fromUtf16(item.installedVersion), item.installedBuild), item.newer);
    }
}

// Calls compatible without asking valid first, so minimums that valid would refuse still need a
// definite answer here.
TEST(ApplicationRelease, CompatibleComparesTheSystemWithTheMinimum)
{
    struct Case
    {
        const char16_t *minimum;
        SystemDescription system;
        bool compatible;
    };
    // The first differing number decides, so 14.3.0 satisfies 14.2.1 although its patch number is
    // smaller. A minimum that does not yield two or three numbers suits no system: "14" is refused
    // even on 15.0.0, as are four numbers and the empty text. "14.x.1" yields 14 and 1 and thus
    // acts as 14.1. The last row shows that a high version does not help a system that is not
    // macOS.
    const Case cases[] = {
        {u"14.0", SystemDescription::macOS(14, 0, 0), true},
        {u"14.0", SystemDescription::macOS(13, 6, 9), false},
        {u"14.0", SystemDescription::macOS(15, 0, 0), true},
        {u"14.2.1", SystemDescription::macOS(14, 2, 0), false},
        {u"14.2.1", SystemDescription::macOS(14, 2, 1), true},
        {u"14.2.1", SystemDescription::macOS(14, 3, 0), true},
        {u"14", SystemDescription::macOS(15, 0, 0), false},
        {u"14.0.1.2", SystemDescription::macOS(15, 0, 0), false},
        {u"", SystemDescription::macOS(15, 0, 0), false},
        {u"14.x.1", SystemDescription::macOS(14, 1, 0), true}, // numbers 14, 1: only the numbers count
        {u"14.0", SystemDescription {}, false}, // not macOS
        {u"0.0", SystemDescription {false, 99, 0, 0}, false},
    };
    for (const Case &item : cases) {
        // The rows have no names, so the trace is put together from the minimum and the system.
        SCOPED_TRACE(QString::fromUtf16(item.minimum).toStdString() + " on "
            + (item.system.isMacOS ? "macOS " : "other ") + std::to_string(item.system.major) + '.'
            + std::to_string(item.system.minor) + '.' + std::to_string(item.system.patch));
        ApplicationRelease release = goodApplication();
        release.minimumMacOS = QString::fromUtf16(item.minimum);
        EXPECT_EQ(release.compatible(item.system), item.compatible);
    }
}

TEST(ApplicationRelease, NoImageRunsOnThisLinuxSystem)
{
    // States what the test depends on: it has to run on a system other than macOS.
    EXPECT_FALSE(SystemDescription::running().isMacOS);
    ApplicationRelease release = goodApplication();
    // The lowest possible minimum, so the version cannot be the reason for the refusal and only
    // the kind of system is left.
    release.minimumMacOS = u"0.0"_s;
    EXPECT_FALSE(release.compatible());
}

TEST(ApplicationRelease, DecodesWithAndWithoutOptionalKeys)
{
    // Both optional parts are covered here: the build is present and the notes key is missing,
    // which has to decode to nullopt.
    EXPECT_EQ(ApplicationRelease::fromJson(parsed(applicationJson())), goodApplication());

    QJsonObject object = applicationJson();
    // Null and a missing key mean the same for the build, so the expected release has its build
    // reset.
    object[u"build"_s] = QJsonValue::Null;
    // Notes decode to a map from language key to text. The Chinese entry also checks that
    // characters beyond ASCII survive the trip through JSON text.
    object[u"notes"_s] = QJsonObject {{u"en"_s, u"Faster search."_s}, {u"zh"_s, u"搜索更快。"_s}};
    ApplicationRelease expected = goodApplication();
    expected.build.reset();
    expected.notes = QMap<QString, QString> {{u"en"_s, u"Faster search."_s}, {u"zh"_s, u"搜索更快。"_s}};
    EXPECT_EQ(ApplicationRelease::fromJson(parsed(object)), expected);

    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    };
    // Being optional does not make a key lenient: a build or notes of the wrong type fail the
    // whole release instead of being treated as absent. The error also travels upwards, as a
    // download without its size makes the enclosing release fail.
    const Case cases[] = {
        {"version missing", [](QJsonObject &o) { o.remove(u"version"_s); }},
        {"minimumMacOS missing", [](QJsonObject &o) { o.remove(u"minimumMacOS"_s); }},
        {"download missing", [](QJsonObject &o) { o.remove(u"download"_s); }},
        {"version as a number", [](QJsonObject &o) { o[u"version"_s] = 2.4; }},
        {"build as text", [](QJsonObject &o) { o[u"build"_s] = u"57"_s; }},
        {"build with a fraction", [](QJsonObject &o) { o[u"build"_s] = 57.5; }},
        {"download without bytes",
            [](QJsonObject &o) {
                // toObject returns a copy, so the shortened download has to be stored back under
                // its key; otherwise the row would decode the unchanged record and not throw.
                QJsonObject download = o[u"download"_s].toObject();
                download.remove(u"bytes"_s);
                o[u"download"_s] = download;
            }},
        {"notes with a number",
            [](QJsonObject &o) {
                o[u"notes"_s] = QJsonObject {{u"en"_s, 1}};
            }},
        {"notes as text", [](QJsonObject &o) { o[u"notes"_s] = u"Faster search."_s; }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        QJsonObject broken = applicationJson();
        item.change(broken);
        EXPECT_THROW(ApplicationRelease::fromJson(parsed(broken)), json::JsonError);
    }
}

// The offer applies its own limit and the package extension to its download, so the rows check
// that these reach the payload rules and do not repeat the full address table.
TEST(LibraryOffer, ValidityNeedsAReleaseIdAndAPackageWithinTheSizeLimit)
{
    struct Case
    {
        const char *name;
        std::function<void(LibraryOffer &)> change;
        bool valid;
    };
    // Ids of 9 and 97 characters fall outside the allowed length. The id with a space has 12
    // characters like the good one, so its length cannot be what gets it refused. The apps folder,
    // which is fine for an image, is refused for a package.
    const Case cases[] = {
        {"a good offer", [](LibraryOffer &) {}, true},
        {"release id of 9 characters", [](LibraryOffer &o) { o.releaseId = u"2026.09.2"_s; }, false},
        {"release id of 97 characters", [](LibraryOffer &o) { o.releaseId = QString(97, u'1'); }, false},
        {"release id with a space", [](LibraryOffer &o) { o.releaseId = u"2026.09.26 1"_s; }, false},
        {"package of the size limit", [](LibraryOffer &o) { o.download.bytes = LibraryDatabase::sizeLimit; }, true},
        {"package one byte over the limit", [](LibraryOffer &o) { o.download.bytes = LibraryDatabase::sizeLimit + 1; },
            false},
        {"package of 0 bytes", [](LibraryOffer &o) { o.download.bytes = 0; }, false},
        {"package in the apps folder",
            [](LibraryOffer &o) { o.download = payload(u"https://{host}/downloads/apps/macos/Library.sqlite"); },
            false},
        {"download that is an image",
            [](LibraryOffer &o) { o.download = payload(u"https://{host}/downloads/macos/Norvale.dmg"); }, false},
        {"package off the website",
            [](LibraryOffer &o) { o.download = payload(u"https://www.{host}/downloads/macos/Library.sqlite"); }, false},
        {"package digest in capitals", [](LibraryOffer &o) { o.download.sha256 = digest.toUpper(); }, false},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        LibraryOffer offer = goodLibraryOffer();
        item.change(offer);
        EXPECT_EQ(offer.valid(), item.valid);
    }
    // 230 * 1024 * 1024 bytes, pinned as a number because the rows above move along with the
    // constant.
    EXPECT_EQ(LibraryDatabase::sizeLimit, 241172480);
}

TEST(UpdateManifest, DecodesOffersAndNullAsAbsent)
{
    // Shows the nested decoders at work: each offer has to come out equal to what its own fromJson
    // yields for the same JSON.
    const UpdateManifest full = UpdateManifest::fromJson(
        parsed({{u"schema"_s, 1}, {u"application"_s, applicationJson()}, {u"library"_s, libraryJson()}}));
    EXPECT_EQ(full, (UpdateManifest {1, goodApplication(), goodLibraryOffer()}));

    // Null is how a manifest says that there is nothing on offer, and it decodes to nullopt
    // without an error.
    const UpdateManifest empty = UpdateManifest::fromJson(
        parsed({{u"schema"_s, 1}, {u"application"_s, QJsonValue::Null}, {u"library"_s, QJsonValue::Null}}));
    EXPECT_EQ(empty, (UpdateManifest {1, std::nullopt, std::nullopt}));

    // Leaves out both offers altogether and adds a key the decoder does not know. Missing offers
    // count as absent, and the extra key is ignored, so a manifest may gain new sections without
    // breaking this decoder.
    const UpdateManifest unknownKeys
        = UpdateManifest::fromJson(parsed({{u"schema"_s, 1}, {u"windows"_s, QJsonObject {}}}));
    EXPECT_EQ(unknownKeys, (UpdateManifest {1, std::nullopt, std::nullopt}));
}

// One broken offer costs the other one too: no partly filled manifest is returned, so a caller
// gets either the complete record or a JsonError.
TEST(UpdateManifest, DecodingFailsAsAWhole)
{
    // Built in a lambda that runs at once, so the object can be const although a key has to be
    // removed from it.
    const QJsonObject badApplication = [] {
        QJsonObject application = applicationJson();
        application.remove(u"download"_s);
        return application;
    }();
    const QJsonObject badLibrary {{u"releaseId"_s, u"2026.09.26-1"_s}, {u"download"_s, u"Library.sqlite"_s}};
    // The first entry has no schema at all. The schema has no default and is not converted, so
    // null, the text "1" and 1.5 fail as well. Two rows pair a broken offer with a good one, once
    // on each side, to show that neither is skipped.
    const QJsonObject broken[] = {
        {},
        {{u"schema"_s, QJsonValue::Null}},
        {{u"schema"_s, u"1"_s}},
        {{u"schema"_s, 1.5}},
        {{u"schema"_s, 1}, {u"application"_s, badApplication}, {u"library"_s, libraryJson()}},
        {{u"schema"_s, 1}, {u"application"_s, applicationJson()}, {u"library"_s, badLibrary}},
        {{u"schema"_s, 1}, {u"library"_s, QJsonArray {}}},
    };
    for (const QJsonObject &object : broken) {
        // The rows carry no names, so the JSON text itself identifies the one that failed.
        SCOPED_TRACE(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
        EXPECT_THROW(UpdateManifest::fromJson(parsed(object)), json::JsonError);
    }
}

// These manifests are assembled directly, without decoding, so only the judgement is tested and
// schema numbers other than 1 can be tried freely.
TEST(UpdateManifest, UsableOnlyWithSchemaOneAndABuiltApplication)
{
    // Still a valid release by its own rules, as the table for ApplicationRelease shows. The
    // manifest is stricter and demands a build.
    ApplicationRelease withoutBuild = goodApplication();
    withoutBuild.build.reset();
    LibraryOffer invalidOffer = goodLibraryOffer();
    // A size of 0 makes LibraryOffer::valid return false, yet the rest of the offer stays good.
    invalidOffer.download.bytes = 0;
    struct Case
    {
        const char *name;
        UpdateManifest manifest;
        bool usable;
    };
    // Having nothing on offer is usable, since it is a normal answer and not an error. A schema
    // other than 1 rules out the manifest however good its offers are. The last row marks where
    // the check ends: usable can be true while the library offer is invalid, so code that takes
    // the offer has to ask its valid method separately.
    const Case cases[] = {
        {"both offers", {1, goodApplication(), goodLibraryOffer()}, true},
        {"library only", {1, std::nullopt, goodLibraryOffer()}, true},
        {"nothing on offer", {1, std::nullopt, std::nullopt}, true},
        {"schema 2 with good offers", {2, goodApplication(), goodLibraryOffer()}, false},
        {"schema 0", {0, std::nullopt, goodLibraryOffer()}, false},
        {"application without build", {1, withoutBuild, goodLibraryOffer()}, false},
        {"an invalid library offer is judged where it is used", {1, std::nullopt, invalidOffer}, true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(item.manifest.usable(), item.usable);
    }
}
