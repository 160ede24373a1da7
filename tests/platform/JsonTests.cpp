/*
 * Checks the JSON layer from text to typed values and back. parse() turns bytes into one value,
 * Object and Array read members and elements from it with type and range checks, and write() gives
 * compact text. Failures arrive as JsonError, which carries the path of the offending value and
 * the problem, joined by a colon in what(). Each reader passes its path on to the readers taken
 * from it, so nested errors name the whole way down. Most tests are tables of cases, with
 * SCOPED_TRACE naming the row that failed.
 */
#include "platform/Json.h"
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;
using namespace nvl::json;

namespace {

// Gives a std::string, which compares with a C string by content and prints readably when a check
// fails.
std::string show(const QByteArray &bytes)
{
    return bytes.toStdString();
}

// Runs `read` and returns the error's what(), or "no error" when it succeeded.
std::string errorOf(const std::function<void()> &read)
{
    // Only JsonError is turned into text. Any other exception leaves this function and fails the
    // test.
    try {
        read();
    } catch (const JsonError &error) {
        return error.what();
    }
    return "no error";
}

Object objectOf(const char *text)
{
    // No path is given, so error messages start directly with the member's name.
    return Object(parse(QByteArray(text)));
}

} // namespace

// A value at the top may be a scalar as well as an object or array, with white space allowed on
// either side.
TEST(JsonParse, AcceptsOneWholeValueOfAnyType)
{
    struct Case
    {
        const char *text;
        QJsonValue expected;
    };
    const Case cases[] = {
        {R"({"a":1})", QJsonObject {{u"a"_s, 1}}},
        {" [1, \"x\"] \n", QJsonArray {1, u"x"_s}},
        {"\"text\"", u"text"_s},
        {" 42 ", 42},
        {"true", true},
        {"null", QJsonValue::Null},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse(QByteArray(c.text)), c.expected);
    }
}

// Some of these texts become valid once square brackets are put around them: 1,2 turns into [1,2]
// and 1],[2 into [1],[2]. They must be refused although a scalar alone is accepted.
TEST(JsonParse, RefusesSyntaxErrorsTrailingGarbageAndOutOfRangeNumbers)
{
    const char *cases[] = {
        "", // nothing at all
        "   ", // only white space
        "{\"a\":1", // unterminated object
        "{\"a\":1,}", // trailing comma
        "[1] x", // trailing garbage after an array
        "{} {}", // a second value
        "1 2", // two scalars
        "1,2", // two scalars joined by a comma, as the wrapping array would read them
        "{\"a\":1},{}", // two objects joined by a comma
        "1],[2", // would close and reopen a wrapping array
        "[1e400]", // does not fit a double
        "-1e400", // does not fit a double, at the top
        "{\"a\":1e400}", // does not fit a double, inside an object
        "[01]", // leading zero
        "'x'", // single quotes
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(parse(QByteArray(text)), JsonError);
    }
}

TEST(JsonObject, AppliesRequiredOptionalAndNullRules)
{
    // The object also holds a member that no check reads; unknown members are no error.
    const Object object = objectOf(R"({"name":"Ada","none":null,"count":3,"flag":false,"unknown":[1,2]})");

    EXPECT_EQ(object.string(u"name"_s), u"Ada"_s);
    EXPECT_EQ(object.optionalString(u"name"_s), std::optional<QString>(u"Ada"_s));
    EXPECT_EQ(object.optionalString(u"missing"_s), std::nullopt);
    EXPECT_EQ(object.optionalString(u"none"_s), std::nullopt) << "null must read as absent";
    EXPECT_EQ(object.optionalInteger(u"none"_s), std::nullopt);
    EXPECT_EQ(object.optionalObject(u"none"_s).has_value(), false);
    // has() asks for a usable value, not for the key: a member that is null counts as absent.
    EXPECT_FALSE(object.has(u"none"_s));
    EXPECT_FALSE(object.has(u"missing"_s));
    EXPECT_TRUE(object.has(u"count"_s));
    EXPECT_EQ(object.boolean(u"flag"_s), false);

    // A missing member and a null one give the same message, so a caller cannot tell them apart by
    // the error.
    EXPECT_EQ(errorOf([&] { object.string(u"missing"_s); }), "missing: required value is missing");
    EXPECT_EQ(errorOf([&] { object.string(u"none"_s); }), "none: required value is missing");
    EXPECT_EQ(errorOf([&] { object.value(u"none"_s); }), "none: required value is missing");
    EXPECT_EQ(errorOf([&] { object.string(u"Name"_s); }), "Name: required value is missing")
        << "keys are case-sensitive";
}

// Optional reads forgive only absence and null. A value of the wrong type is an error there too,
// so a damaged file is not mistaken for one without the member.
TEST(JsonObject, RefusesEveryTypeMismatchIncludingOptionalReads)
{
    const Object object = objectOf(R"({"text":"1","number":1,"fraction":1.5,"flag":true,"list":[],"map":{}})");
    struct Case
    {
        const char *name;
        // The read is stored and run later by errorOf(), so `object` must outlive the table that
        // refers to it.
        std::function<void()> read;
        std::string expected;
    };
    const Case cases[] = {
        {"number as string", [&] { object.string(u"number"_s); }, "number: expected a string, found a number"},
        {"string as integer", [&] { object.integer(u"text"_s); }, "text: expected an integer, found a string"},
        {"bool as integer", [&] { object.integer(u"flag"_s); }, "flag: expected an integer, found a boolean"},
        {"number as bool", [&] { object.boolean(u"number"_s); }, "number: expected a boolean, found a number"},
        {"string as number", [&] { object.number(u"text"_s); }, "text: expected a number, found a string"},
        {"array as object", [&] { object.object(u"list"_s); }, "list: expected an object, found an array"},
        {"object as array", [&] { object.array(u"map"_s); }, "map: expected an array, found an object"},
        {"optional string", [&] { object.optionalString(u"number"_s); }, "number: expected a string, found a number"},
        {"optional bool", [&] { object.optionalBoolean(u"text"_s); }, "text: expected a boolean, found a string"},
        {"optional integer", [&] { object.optionalInteger(u"fraction"_s); },
            "fraction: expected an integer, found a number with a fraction"},
        {"optional number", [&] { object.optionalNumber(u"flag"_s); }, "flag: expected a number, found a boolean"},
        {"optional array", [&] { object.optionalArray(u"map"_s); }, "map: expected an array, found an object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(errorOf(c.read), c.expected);
    }
}

// What counts is the value, not the spelling: 1e2 reads as 100 and 2.0 as 2. The range ends at
// 2^53 either way, up to which a double holds every whole number.
TEST(JsonObject, ReadsIntegersOnlyWhenExactAndInRange)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> expected; // empty: refused
    };
    const Case cases[] = {
        {"3", 3},
        {"-0", 0},
        {"1e2", 100},
        {"2.0", 2},
        {"9007199254740992", 9007199254740992}, // 2^53
        {"-9007199254740992", -9007199254740992}, // -2^53
        {"9007199254740993", std::nullopt}, // 2^53 + 1 is not a double
        {"9007199254740994", std::nullopt}, // 2^53 + 2 is a double, but out of range
        {"-9007199254740994", std::nullopt},
        {"1e300", std::nullopt},
        {"1.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"\"1\"", std::nullopt},
        {"true", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Puts the literal through the real parser as a member, so the test covers what parsing
        // does to the number as well.
        const Object object = Object(parse("{\"v\":" + QByteArray(c.text) + '}'));
        if (c.expected) {
            EXPECT_EQ(object.integer(u"v"_s), *c.expected);
            // The free function must agree with the member; it takes the path for its messages as
            // a second argument.
            EXPECT_EQ(toInteger(object.value(u"v"_s), u"v"_s), *c.expected);
        } else {
            EXPECT_THROW(object.integer(u"v"_s), JsonError);
        }
    }
}

// integer64() goes past the limit of 2^53 kept by integer(): 9007199254740993 is refused there and
// read exactly here.
TEST(JsonObject, ReadsSixtyFourBitIntegersOverTheWholeRange)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> expected; // empty: refused
    };
    // The lowest value accepted is one above the minimum of qint64. The minimum itself is refused,
    // because after parsing it looks the same as a literal that was too small.
    const Case cases[] = {
        {"3", 3},
        {"-1", -1},
        {"-0", 0},
        {"0.0", 0},
        {"2.0", 2},
        {"1e18", 1'000'000'000'000'000'000},
        {"9007199254740993", 9007199254740993}, // 2^53 + 1, kept as an integer literal
        {"1152921504606846976", qint64(1) << 60},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775807", std::numeric_limits<qint64>::min() + 1},
        {"9223372036854775808", std::nullopt}, // 2^63
        // The parser gives -2^63 for this literal and for every one below it alike.
        {"-9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"1e19", std::nullopt},
        {"1.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"\"1\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Object object = Object(parse("{\"v\":" + QByteArray(c.text) + '}'));
        if (c.expected) {
            EXPECT_EQ(object.integer64(u"v"_s), *c.expected);
            EXPECT_EQ(object.optionalInteger64(u"v"_s), c.expected);
        } else if (QByteArray(c.text) == "null") {
            EXPECT_THROW(object.integer64(u"v"_s), JsonError);
            EXPECT_EQ(object.optionalInteger64(u"v"_s), std::nullopt);
        } else {
            EXPECT_THROW(object.integer64(u"v"_s), JsonError);
            // The optional read must throw here and not return nothing, or a number out of range
            // would pass for an absent one.
            EXPECT_THROW(object.optionalInteger64(u"v"_s), JsonError);
        }
    }
    // The three refusals have messages of their own: a fraction, a number out of range and a
    // missing value.
    EXPECT_EQ(errorOf([] { Object(parse(R"({"v":1.5})")).integer64(u"v"_s); }),
        "v: expected an integer, found a number with a fraction");
    EXPECT_EQ(
        errorOf([] { Object(parse(R"({"v":9223372036854775808})")).integer64(u"v"_s); }), "v: integer is out of range");
    EXPECT_EQ(errorOf([] { Object(parse(R"({})")).integer64(u"v"_s); }), "v: required value is missing");
}

TEST(JsonObject, ReadsInt32OnlyWithinIntRange)
{
    struct Case
    {
        const char *text;
        std::optional<int> expected;
    };
    // Both ends of int are accepted and the next number beyond each is refused, not wrapped round.
    // 7.25 is refused, not cut to 7.
    const Case cases[] = {
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"7.25", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Object object = Object(parse("{\"v\":" + QByteArray(c.text) + '}'));
        if (c.expected)
            EXPECT_EQ(object.int32(u"v"_s), *c.expected);
        else
            EXPECT_THROW(object.int32(u"v"_s), JsonError);
    }
}

TEST(JsonObject, NamesTheFullPathOfANestedFailure)
{
    // The first two items have a number as id and only the third has a string, so the index in the
    // error must be 2.
    const Object root = objectOf(R"({"counts":{"en":{"blog":"x"}},"items":[{"id":1},{"id":2},{"id":"3"}]})");

    EXPECT_EQ(errorOf([&] { root.object(u"counts"_s).object(u"en"_s).integer(u"blog"_s); }),
        "counts.en.blog: expected an integer, found a string");
    // A member is joined with a dot and an element with its index in brackets: items, then [2],
    // then .id.
    EXPECT_EQ(errorOf([&] { root.array(u"items"_s).object(2).integer(u"id"_s); }),
        "items[2].id: expected an integer, found a string");
    // An index past the end reads as a missing value, like an absent member, and does not crash.
    EXPECT_EQ(errorOf([&] { root.array(u"items"_s).object(5); }), "items[5]: required value is missing");

    try {
        root.object(u"counts"_s).object(u"en"_s).int32(u"blog"_s);
        ADD_FAILURE() << "expected a JsonError";
    } catch (const JsonError &error) {
        // path() and problem() hold the two halves of the message apart, so a caller need not take
        // what() to pieces.
        EXPECT_EQ(error.path(), u"counts.en.blog"_s);
        EXPECT_EQ(error.problem(), u"expected an integer, found a string"_s);
    }
}

TEST(JsonArray, AppliesTheSameRulesByIndex)
{
    // The second argument is the path of the array itself and begins every message below.
    const Array array(parse(R"(["a", 2, true, null, 2.5, [1], {"k":"v"}])"), u"list"_s);
    ASSERT_EQ(array.size(), 7);
    EXPECT_EQ(array.string(0), u"a"_s);
    EXPECT_EQ(array.integer(1), 2);
    EXPECT_EQ(array.int32(1), 2);
    EXPECT_EQ(array.boolean(2), true);
    EXPECT_EQ(array.number(4), 2.5);
    EXPECT_EQ(array.array(5).integer(0), 1);
    EXPECT_EQ(array.object(6).string(u"k"_s), u"v"_s);

    // The element exists but is null, and so counts as missing, as it does in an object.
    EXPECT_EQ(errorOf([&] { array.string(3); }), "list[3]: required value is missing");
    EXPECT_EQ(errorOf([&] { array.integer(4); }), "list[4]: expected an integer, found a number with a fraction");
    EXPECT_EQ(errorOf([&] { array.string(1); }), "list[1]: expected a string, found a number");
    // A negative index is reported like one past the end; it does not count from the back.
    EXPECT_EQ(errorOf([&] { array.boolean(-1); }), "list[-1]: required value is missing");
    // The type is checked when the Array is made, so the error comes before any element is read.
    EXPECT_EQ(errorOf([&] { Array(parse("{}"), u"x"_s); }), "x: expected an array, found an object");
}

TEST(JsonWrite, WritesCompactText)
{
    struct Case
    {
        QJsonValue value;
        const char *expected;
    };
    // QJsonObject keeps its keys sorted, so the expected text does not depend on the order of
    // insertion.
    const Case cases[] = {
        {QJsonObject {{u"a"_s, QJsonArray {1, 2.5, u"x"_s}}, {u"b"_s, QJsonValue::Null}},
            R"({"a":[1,2.5,"x"],"b":null})"},
        {QJsonArray {}, "[]"},
        {u"say \"hi\""_s, R"("say \"hi\"")"},
        {7, "7"},
        {false, "false"},
        {QJsonValue::Null, "null"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        const QByteArray written = write(c.value);
        EXPECT_EQ(show(written), c.expected);
        // The comparison with the text fixes the format; reading it back shows that escapes and
        // fractions keep their value.
        EXPECT_EQ(parse(written), c.value) << "written text must read back as the same value";
    }
}

// JSON has no spelling for NaN or infinity, and Qt's own writer puts null in their place. Refusing
// them keeps a number from being lost without notice.
TEST(JsonWrite, RefusesNonFiniteNumbersAnywhere)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char *name;
        QJsonValue value;
        // Empty for a value at the top. Deeper down, [1].a[0] means the second element, its member
        // a, and the first element of that.
        QString path;
    };
    const Case cases[] = {
        {"NaN at the top", nan, QString()},
        {"infinity at the top", infinity, QString()},
        {"negative infinity in an array", QJsonArray {1, -infinity}, u"[1]"_s},
        {"NaN deep inside", QJsonArray {1, QJsonObject {{u"a"_s, QJsonArray {nan}}}}, u"[1].a[0]"_s},
        {"infinity in a nested object", QJsonObject {{u"x"_s, QJsonObject {{u"y"_s, infinity}}}}, u"x.y"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The text is kept so that the failure message can show what was written instead of an
            // error.
            const QByteArray written = write(c.value);
            ADD_FAILURE() << "expected a JsonError, got " << written.toStdString();
        } catch (const JsonError &error) {
            EXPECT_EQ(error.path(), c.path);
        }
    }
}
