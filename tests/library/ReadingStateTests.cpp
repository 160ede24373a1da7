/*
 * Checks how a reading state is turned into JSON and back, and what happens when either direction
 * meets a value it cannot hold. Most cases start from one of two baselines, the smallest JSON
 * object that reads or a state with every field filled, and change one detail before running the
 * reader or writer. Reading either yields a full state or throws json::JsonError, and writing
 * throws the same error for numbers or times that have no JSON form. Times travel as seconds since
 * the start of 2001 in UTC, so the conversion to and from milliseconds is tested separately with
 * its rounding and limits.
 */
#include "QtPrinting.h"
#include "library/ReadingState.h"
#include "library/ReferenceDate.h"
#include "platform/Json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// The zero point of stored times. An earlier time is written as a negative number and this instant
// itself as 0, which must stay distinct from an absent time.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);

// Expects ISO text without a zone suffix, such as 2001-01-01T00:00:01.500.
QDateTime utc(const QString &text)
{
    // Without a suffix the text is parsed as local time. The next step keeps the clock fields and
    // only relabels them as UTC, so the result does not depend on the time zone of the machine
    // running the tests.
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    time.setTimeSpec(Qt::UTC);
    return time;
}

// The smallest file that reads: every required key and nothing else.
QJsonObject requiredKeys()
{
    // Tests take a fresh copy and alter it, so a key added here is also covered by the test that
    // removes the required keys one at a time. The optional maps, version and time are left out on
    // purpose, since adding one would hide whether the reader copes without it.
    return QJsonObject {
        {u"language"_s, u"ja"_s},
        {u"size"_s, 18},
        {u"automaticallyCheck"_s, true},
        {u"saved"_s, QJsonArray {}},
        {u"recent"_s, QJsonArray {}},
        {u"progress"_s, QJsonObject {}},
        {u"promptedBuild"_s, 0},
    };
}

QByteArray textOf(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Sets all eleven fields. Apart from language, which may equal that of the machine, the values
// differ from the first-run defaults, so a field lost on the way through JSON shows up as an
// inequality.
ReadingState fullState()
{
    ReadingState state;
    state.language = Language::th;
    state.size = 21.5;
    state.automaticallyCheck = false;
    state.saved = {{Language::th, u"/blog/a/"_s}, {Language::en, u"/journal/b/"_s}};
    state.recent = {{Language::en, u"/journal/b/"_s}};
    state.progress = {{u"th:/blog/a/"_s, 0.25}, {u"en:/journal/b/"_s, 1.0}};
    state.readingAnchors = QHash<QString, ReadingAnchor> {{u"th:/blog/a/"_s, {u"intro"_s, 12.5}}};
    // The two visits cover both sides of the reference date. The first has a fraction of a second,
    // and the second lies 366 days and one second before 2001, so it is stored as -31622401.
    state.visitedAt = QHash<QString, QDateTime> {
        {u"th:/blog/a/"_s, utc(u"2026-09-26T08:15:30.250"_s)}, {u"en:/journal/b/"_s, utc(u"1999-12-31T23:59:59"_s)}};
    state.promptedBuild = 57;
    state.promptedVersion = u"2.4.1"_s;
    // One millisecond past the second is the finest step that has to survive the trip through a
    // floating-point number of seconds.
    state.promptedAt = utc(u"2026-10-01T00:00:00.001"_s);
    return state;
}

} // namespace

TEST(ReadingState, DefaultsAreThoseOfAFirstRun)
{
    const ReadingState state;
    // Compared with systemLanguage() and not with a fixed code, because the default depends on the
    // machine.
    EXPECT_EQ(state.language, systemLanguage());
    EXPECT_EQ(state.size, 18.0);
    EXPECT_TRUE(state.automaticallyCheck);
    EXPECT_TRUE(state.saved.isEmpty());
    EXPECT_TRUE(state.recent.isEmpty());
    EXPECT_TRUE(state.progress.isEmpty());
    // The optional maps start out absent, not empty. The two are different states and are written
    // differently.
    EXPECT_FALSE(state.readingAnchors.has_value());
    EXPECT_FALSE(state.visitedAt.has_value());
    EXPECT_EQ(state.promptedBuild, 0);
    EXPECT_FALSE(state.promptedVersion.has_value());
    EXPECT_FALSE(state.promptedAt.has_value());
}

TEST(ReadingState, MemberwiseConstructionTakesAllElevenFields)
{
    // The values are matched to fields by position, so adding, removing or reordering a field in
    // ReadingState affects this list and the similar one in ReadsFilesAsWritten.
    const ReadingState state {
        Language::ko, 16.0, false, {}, {}, {}, std::nullopt, std::nullopt, 3, u"1.0.0"_s, referenceDate};
    EXPECT_EQ(state.language, Language::ko);
    EXPECT_EQ(state.promptedBuild, 3);
    EXPECT_EQ(state.promptedAt, referenceDate);
    EXPECT_NE(state, ReadingState());
}

TEST(ReadingState, FullStateSurvivesTextAndObjectRoundTrips)
{
    const ReadingState state = fullState();
    EXPECT_EQ(ReadingState::fromJsonText(state.toJsonText()), state);
    // The text and object forms are checked on their own, so that a mistake in one writer cannot
    // be covered by the other.
    EXPECT_EQ(ReadingState::fromJson(state.toJson()), state);
    // The text and the object hold the same value.
    EXPECT_EQ(json::parse(state.toJsonText()).toObject(), state.toJson());
}

TEST(ReadingState, WritesRequiredKeysInFieldOrderAndOptionalOnesOnlyWhenPresent)
{
    // The language is set by hand because the expected text is compared byte for byte and the
    // default would vary between machines.
    ReadingState state;
    state.language = Language::en;
    // Key order can only be checked on the text, since a QJsonObject keeps its keys sorted and not
    // in field order. A whole size is written as 18, without a fraction.
    EXPECT_EQ(state.toJsonText(),
        QByteArray(R"({"language":"en","size":18,"automaticallyCheck":true,"saved":[],"recent":[],)"
                   R"("progress":{},"promptedBuild":0})"));

    // emplace() makes the optionals present but empty, which must be written as {} and not left
    // out. They appear between progress and promptedBuild, so optional keys keep their field
    // position too.
    state.readingAnchors.emplace();
    state.visitedAt.emplace();
    state.promptedVersion = u"2.4.1"_s;
    state.promptedAt = referenceDate;
    EXPECT_EQ(state.toJsonText(),
        QByteArray(R"({"language":"en","size":18,"automaticallyCheck":true,"saved":[],"recent":[],)"
                   R"("progress":{},"readingAnchors":{},"visitedAt":{},"promptedBuild":0,)"
                   R"("promptedVersion":"2.4.1","promptedAt":0})"));
}

TEST(ReadingState, ReadsFilesAsWritten)
{
    struct Case
    {
        const char *name;
        // Edits the JSON before it is read, while the next member makes the matching edit to the
        // expected state. A case whose second function does nothing claims that its edit leaves
        // the result unchanged.
        std::function<void(QJsonObject &)> change;
        std::function<void(ReadingState &)> expected; // applied to the state of requiredKeys()
    };
    const auto none = [](QJsonObject &) {};
    const Case cases[] = {
        {"only required keys: optional fields are none", none, [](ReadingState &) {}},
        {"size written as an integer", [](QJsonObject &o) { o[u"size"_s] = 18; }, [](ReadingState &) {}},
        {"fractional size", [](QJsonObject &o) { o[u"size"_s] = 15.5; }, [](ReadingState &s) { s.size = 15.5; }},
        {"readingAnchors null is none", [](QJsonObject &o) { o[u"readingAnchors"_s] = QJsonValue::Null; },
            [](ReadingState &) {}},
        {"empty readingAnchors is an empty map", [](QJsonObject &o) { o[u"readingAnchors"_s] = QJsonObject {}; },
            [](ReadingState &s) { s.readingAnchors.emplace(); }},
        {"visitedAt null is none", [](QJsonObject &o) { o[u"visitedAt"_s] = QJsonValue::Null; }, [](ReadingState &) {}},
        {"empty visitedAt is an empty map", [](QJsonObject &o) { o[u"visitedAt"_s] = QJsonObject {}; },
            [](ReadingState &s) { s.visitedAt.emplace(); }},
        {"promptedVersion and promptedAt null are none",
            [](QJsonObject &o) {
                // An explicit null in an optional field reads the same as a missing key. In a
                // required field null is refused, as the cases for broken files show.
                o[u"promptedVersion"_s] = QJsonValue::Null;
                o[u"promptedAt"_s] = QJsonValue::Null;
            },
            [](ReadingState &) {}},
        {"promptedAt 0 is the reference date", [](QJsonObject &o) { o[u"promptedAt"_s] = 0; },
            [](ReadingState &s) { s.promptedAt = referenceDate; }},
        {"anchor with its two keys",
            [](QJsonObject &o) {
                // The offset is a whole number here and must still read as the floating-point
                // value 3.0.
                o[u"readingAnchors"_s] = QJsonObject {{u"en:/x/"_s, QJsonObject {{u"offset"_s, 3}, {u"id"_s, u"h"_s}}}};
            },
            [](ReadingState &s) {
                s.readingAnchors = QHash<QString, ReadingAnchor> {{u"en:/x/"_s, {u"h"_s, 3.0}}};
            }},
        {"saved and recent keep their order",
            [](QJsonObject &o) {
                // The paths run from /b/ to /a/, so a reader that sorted the records or gathered
                // them in a set would give a different list.
                o[u"saved"_s] = QJsonArray {QJsonObject {{u"locale"_s, u"vi"_s}, {u"path"_s, u"/b/"_s}},
                    QJsonObject {{u"locale"_s, u"id"_s}, {u"path"_s, u"/a/"_s}}};
                o[u"recent"_s] = QJsonArray {QJsonObject {{u"locale"_s, u"id"_s}, {u"path"_s, u"/a/"_s}}};
            },
            [](ReadingState &s) {
                s.saved = {{Language::vi, u"/b/"_s}, {Language::id, u"/a/"_s}};
                s.recent = {{Language::id, u"/a/"_s}};
            }},
        {"progress is kept per key",
            [](QJsonObject &o) {
                o[u"progress"_s] = QJsonObject {{u"zh:/x/"_s, 0.5}};
            },
            [](ReadingState &s) {
                s.progress = {{u"zh:/x/"_s, 0.5}};
            }},
        {"unknown keys are ignored",
            [](QJsonObject &o) {
                // A key the reader does not know must not stop it. The changed promptedBuild
                // proves that known keys are still picked up beside it.
                o[u"theme"_s] = u"dark"_s;
                o[u"promptedBuild"_s] = 12;
            },
            [](ReadingState &s) { s.promptedBuild = 12; }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // Built anew for each case, so that edits do not pile up from one case to the next.
        QJsonObject object = requiredKeys();
        item.change(object);
        // Mirrors requiredKeys() field by field. A default ReadingState would not do, because its
        // language follows the system and the baseline says ja.
        ReadingState expected {
            Language::ja, 18.0, true, {}, {}, {}, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt};
        item.expected(expected);
        ReadingState read;
        // The fatal form ends the test at the first case that throws, because comparing an unread
        // state would only add a misleading second failure.
        ASSERT_NO_THROW(read = ReadingState::fromJsonText(textOf(object)));
        EXPECT_EQ(read, expected);
        // What was read writes back to a file that reads as the same state.
        EXPECT_EQ(ReadingState::fromJsonText(read.toJsonText()), read);
    }
}

TEST(ReadingState, SizeReadsTheSameWrittenWithOrWithoutFraction)
{
    for (const char *size : {"18", "18.0", "1.8e1"}) {
        SCOPED_TRACE(size);
        // The JSON is put together as text because a QJsonObject would store the number and write
        // its own spelling of it, losing the difference between 18, 18.0 and 1.8e1.
        const QByteArray text = QByteArray(R"({"language":"en","size":)") + size
            + R"(,"automaticallyCheck":true,"saved":[],"recent":[],"progress":{},"promptedBuild":0})";
        EXPECT_EQ(ReadingState::fromJsonText(text).size, 18.0);
    }
}

TEST(ReadingState, EmptyAnchorMapIsWrittenBackAsAnEmptyObject)
{
    QJsonObject object = requiredKeys();
    object[u"readingAnchors"_s] = QJsonObject {};
    // Goes through a read and then a write, so an empty map turned into an absent one in either
    // step is caught.
    const QJsonObject written = ReadingState::fromJsonText(textOf(object)).toJson();
    ASSERT_TRUE(written.contains(u"readingAnchors"_s));
    EXPECT_EQ(written.value(u"readingAnchors"_s), QJsonValue(QJsonObject {}));
    // The map that was never in the file must stay absent and not be added as an empty object.
    EXPECT_FALSE(written.contains(u"visitedAt"_s));
}

TEST(ReadingState, RefusesBrokenFilesAsAWhole)
{
    // Each case spoils one value in an otherwise readable object, so the error can only come from
    // that value. No partial state is returned, even though the other keys are fine.
    struct Case
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    };
    // Has a valid locale, so that the missing path is the only reason for refusal.
    const QJsonObject keyWithoutPath {{u"locale"_s, u"en"_s}};
    const Case cases[] = {
        {"language fr", [](QJsonObject &o) { o[u"language"_s] = u"fr"_s; }},
        {"language in capitals", [](QJsonObject &o) { o[u"language"_s] = u"EN"_s; }},
        {"language null", [](QJsonObject &o) { o[u"language"_s] = QJsonValue::Null; }},
        {"size as text", [](QJsonObject &o) { o[u"size"_s] = u"18"_s; }},
        {"size null", [](QJsonObject &o) { o[u"size"_s] = QJsonValue::Null; }},
        {"automaticallyCheck as a number", [](QJsonObject &o) { o[u"automaticallyCheck"_s] = 1; }},
        {"saved record key without path",
            [keyWithoutPath](QJsonObject &o) { o[u"saved"_s] = QJsonArray {keyWithoutPath}; }},
        {"recent record key in language fr",
            [](QJsonObject &o) {
                o[u"recent"_s] = QJsonArray {QJsonObject {{u"locale"_s, u"fr"_s}, {u"path"_s, u"/x/"_s}}};
            }},
        {"saved as an object", [](QJsonObject &o) { o[u"saved"_s] = QJsonObject {}; }},
        {"progress value as text",
            [](QJsonObject &o) {
                // Text that looks like a number is not converted, here or for size, offset and
                // promptedBuild.
                o[u"progress"_s] = QJsonObject {{u"en:/x/"_s, u"0.5"_s}};
            }},
        {"progress value null",
            [](QJsonObject &o) {
                o[u"progress"_s] = QJsonObject {{u"en:/x/"_s, QJsonValue::Null}};
            }},
        {"progress as an array", [](QJsonObject &o) { o[u"progress"_s] = QJsonArray {0.5}; }},
        {"readingAnchors as an array", [](QJsonObject &o) { o[u"readingAnchors"_s] = QJsonArray {}; }},
        {"anchor without offset",
            [](QJsonObject &o) {
                o[u"readingAnchors"_s] = QJsonObject {{u"en:/x/"_s, QJsonObject {{u"id"_s, u"h"_s}}}};
            }},
        {"anchor without id",
            [](QJsonObject &o) {
                o[u"readingAnchors"_s] = QJsonObject {{u"en:/x/"_s, QJsonObject {{u"offset"_s, 1}}}};
            }},
        {"anchor offset as text",
            [](QJsonObject &o) {
                o[u"readingAnchors"_s]
                    = QJsonObject {{u"en:/x/"_s, QJsonObject {{u"id"_s, u"h"_s}, {u"offset"_s, u"1"_s}}}};
            }},
        {"anchor null",
            [](QJsonObject &o) {
                // Null means absent only for the optional field as a whole. Inside the map a null
                // entry is an error and is not skipped.
                o[u"readingAnchors"_s] = QJsonObject {{u"en:/x/"_s, QJsonValue::Null}};
            }},
        {"visit date as text",
            [](QJsonObject &o) {
                // Dates are accepted only as numbers of seconds, so even well-formed ISO text is
                // refused.
                o[u"visitedAt"_s] = QJsonObject {{u"en:/x/"_s, u"2026-09-26T08:15:30Z"_s}};
            }},
        {"visit date beyond any clock",
            [](QJsonObject &o) {
                // A valid JSON number that lies far beyond the range dateFromReferenceSeconds can
                // turn into a date. The reader must report this and not leave the visit out.
                o[u"visitedAt"_s] = QJsonObject {{u"en:/x/"_s, 1e300}};
            }},
        {"promptedBuild with a fraction", [](QJsonObject &o) { o[u"promptedBuild"_s] = 1.5; }},
        {"promptedBuild as text", [](QJsonObject &o) { o[u"promptedBuild"_s] = u"57"_s; }},
        {"promptedBuild null", [](QJsonObject &o) { o[u"promptedBuild"_s] = QJsonValue::Null; }},
        {"promptedVersion as a number", [](QJsonObject &o) { o[u"promptedVersion"_s] = 2; }},
        {"promptedAt as text", [](QJsonObject &o) { o[u"promptedAt"_s] = u"0"_s; }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        QJsonObject object = requiredKeys();
        item.change(object);
        EXPECT_THROW(ReadingState::fromJsonText(textOf(object)), json::JsonError);
    }
}

TEST(ReadingState, EveryRequiredKeyIsRequired)
{
    // keys() returns a list of its own, which the loop keeps alive after the temporary object is
    // gone.
    for (const QString &key : requiredKeys().keys()) {
        SCOPED_TRACE(key.toStdString());
        QJsonObject object = requiredKeys();
        object.remove(key);
        EXPECT_THROW(ReadingState::fromJsonText(textOf(object)), json::JsonError);
    }
}

TEST(ReadingState, RefusesWhatIsNotOneObject)
{
    // The inputs fail for different reasons: {} is an object without its required keys, the next
    // three are valid JSON of another kind, and the last two are not complete JSON.
    for (const char *text : {"{}", "[]", "null", "\"state\"", "", "{\"language\":\"en\""}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ReadingState::fromJsonText(QByteArray(text)), json::JsonError);
    }
}

TEST(ReadingState, TimePointsAreSecondsSince2001)
{
    struct Case
    {
        // The expected seconds are exact. For example, 2026-09-26 is 9399 days after the reference
        // date, or 812073600 seconds, and 08:15:30.250 adds 29730.25 to give 812103330.25.
        QDateTime time;
        double seconds;
    };
    const Case cases[] = {
        {referenceDate, 0},
        {utc(u"2001-01-01T00:00:01.500"_s), 1.5},
        {utc(u"2000-12-31T23:59:59"_s), -1},
        {utc(u"2001-01-01T00:00:00.001"_s), 0.001},
        {utc(u"2026-09-26T08:15:30.250"_s), 812103330.25},
        {utc(u"1970-01-01T00:00:00"_s), -978307200},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.time.toString(Qt::ISODateWithMs).toStdString());
        ReadingState state;
        state.promptedAt = item.time;
        // The same time is also stored in the map, since a single time and a map of times are
        // separate fields that must use the same unit.
        state.visitedAt = QHash<QString, QDateTime> {{u"en:/x/"_s, item.time}};
        const QJsonObject written = json::parse(state.toJsonText()).toObject();
        // Compared without tolerance, so the number has to be written with enough digits to parse
        // back to the same double, also for 0.001.
        EXPECT_EQ(written.value(u"promptedAt"_s).toDouble(), item.seconds);
        EXPECT_EQ(written.value(u"visitedAt"_s).toObject().value(u"en:/x/"_s).toDouble(), item.seconds);
        const ReadingState read = ReadingState::fromJsonText(state.toJsonText());
        EXPECT_EQ(read.promptedAt, item.time);
        // Compares whole milliseconds since 1970. The last case checks the zero of that scale,
        // which lies 978307200 seconds before the reference date.
        EXPECT_EQ(read.promptedAt->toMSecsSinceEpoch(), item.time.toMSecsSinceEpoch());
        EXPECT_EQ(read, state);
    }
}

TEST(ReferenceDate, ReadsSecondsToTheNearestMillisecond)
{
    struct Case
    {
        double seconds;
        qint64 milliseconds; // since the reference date
    };
    // The rows on both sides of half a millisecond show that rounding goes to the nearest value in
    // both directions: 0.0004 s gives 0, 0.0006 s gives 1, and -0.0006 s gives -1 where truncation
    // would give 0. The last row, 1e15 s, is a value that must still be accepted, and its 1e18 ms
    // fit in a qint64.
    const Case cases[] = {
        {1.005, 1005}, // 1004.999… in binary: rounding, not truncation
        {0.0004, 0},
        {0.0006, 1},
        {-0.0006, -1},
        {812103330.125, 812103330125},
        {1e15, 1000000000000000000},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.seconds);
        const std::optional<QDateTime> time = dateFromReferenceSeconds(item.seconds);
        // Must be fatal, because the lines below dereference the optional.
        ASSERT_TRUE(time.has_value());
        EXPECT_EQ(referenceDate.msecsTo(*time), item.milliseconds);
        // QDateTime compares instants, so a result in local time would pass the check above. The
        // time specification needs a check of its own.
        EXPECT_EQ(time->timeSpec(), Qt::UTC);
    }
    // NaN, both infinities and values past the limit give no date. 1.0000001e15 lies just above
    // the 1e15 accepted in the table, so the two pin the limit from both sides.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity(), 1.0000001e15, -1e300}) {
        SCOPED_TRACE(seconds);
        EXPECT_FALSE(dateFromReferenceSeconds(seconds).has_value());
    }
}

TEST(ReadingState, WritingRefusesNumbersJsonCannotHold)
{
    // JSON has no notation for NaN or infinity, so the writer has to throw; any substitute would
    // read back as a different state or not at all.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        std::function<void(ReadingState &)> change;
    };
    const Case cases[] = {
        {"size NaN", [nan](ReadingState &s) { s.size = nan; }},
        {"size infinite", [infinity](ReadingState &s) { s.size = infinity; }},
        {"progress NaN", [nan](ReadingState &s) { s.progress[u"en:/x/"_s] = nan; }},
        {"progress -infinity", [infinity](ReadingState &s) { s.progress[u"en:/x/"_s] = -infinity; }},
        {"anchor offset infinite",
            [infinity](ReadingState &s) {
                s.readingAnchors = QHash<QString, ReadingAnchor> {{u"en:/x/"_s, {u"h"_s, infinity}}};
            }},
        {"invalid visit time",
            [](ReadingState &s) {
                // A default QDateTime is invalid and stands for no instant, so there is no number
                // of seconds to write. An absent time is expressed by the optional or by leaving
                // out the map entry.
                s.visitedAt = QHash<QString, QDateTime> {{u"en:/x/"_s, QDateTime()}};
            }},
        {"invalid alert time", [](ReadingState &s) { s.promptedAt = QDateTime(); }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        // The full state is known to be writable from the round-trip test, so a throw here comes
        // from the one changed value.
        ReadingState state = fullState();
        item.change(state);
        // Both writers must refuse, since callers may use either one.
        EXPECT_THROW(state.toJsonText(), json::JsonError);
        EXPECT_THROW(state.toJson(), json::JsonError);
    }
}

TEST(ReadingAnchor, WritesIdThenOffsetAndReadsBackEqual)
{
    const ReadingAnchor anchor {u"getting-started"_s, 12.5};
    EXPECT_EQ(json::write(anchor.toJson()), QByteArray(R"({"id":"getting-started","offset":12.5})"));
    EXPECT_EQ(ReadingAnchor::fromJson(anchor.toJson()), anchor);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces. Each of the two comparisons differs in a single field.
    EXPECT_NE(anchor, (ReadingAnchor {u"getting-started"_s, 12.0}));
    EXPECT_NE(anchor, (ReadingAnchor {u"other"_s, 12.5}));
    // Both keys are required, so an anchor with only one of them is refused and not filled with a
    // default.
    EXPECT_THROW(ReadingAnchor::fromJson(json::parse(R"({"id":"x"})")), json::JsonError);
    EXPECT_THROW(ReadingAnchor::fromJson(json::parse(R"({"offset":1})")), json::JsonError);
}
