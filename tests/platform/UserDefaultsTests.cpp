/*
 * Drives a store of typed values, kept as one JSON file, through writing, restarting and failing.
 * Values enter by set(), change() or setInBackground(), and a second store opened on the same path
 * shows what reached the disk. Each value is stored under a tag that names its type, which keeps
 * an integer apart from an equal double. Waiting background writes reach the file by flush() or at
 * the store's end, so several tests use an inner block to end one store before opening the next.
 * Other tests write the file by hand to see what the reader takes, drops or sets aside.
 */
#include "platform/Bundle.h"
#include "platform/UserDefaults.h"
#include "support/FileSizeLimit.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The file lies in a "settings" folder that does not exist at first. A store that saves has to
// create it, while a test that writes the file by hand must make the folder beforehand.
class UserDefaultsTest : public ::testing::Test
{
protected:
    QString path() const { return directory.filePath(u"settings/UserDefaults.json"_s); }
    // Each call makes a new store on the same path, so a second call acts as a restart. In
    // open()->set(...) the store lives only to the end of the statement.
    std::unique_ptr<UserDefaults> open(qint64 sizeLimit = UserDefaults::settingsSizeLimit) const
    {
        return std::make_unique<UserDefaults>(path(), sizeLimit);
    }

    // Removes the folder and all in it when the fixture is destroyed, so each test starts without
    // a file.
    QTemporaryDir directory;
};

// `given` goes into set(), `stored` must come out of value(), and `type` is the type id expected
// of the result. The name also serves as the key, so names must be unique.
struct TypedCase
{
    const char *name;
    QVariant given;
    QVariant stored; // the normal form value() gives
    int type;
};

const QList<TypedCase> &typedCases()
{
    // Integers of any width come back as qint64 and floats as double, so 42 returns as qint64(42)
    // while 3.0 stays a double. The byte arrays give their length of 10, because a zero byte comes
    // first and would otherwise end them at once.
    static const QList<TypedCase> cases {
        {"true", true, true, QMetaType::Bool},
        {"false", false, false, QMetaType::Bool},
        {"int", 42, qint64(42), QMetaType::LongLong},
        {"negative int", -7, qint64(-7), QMetaType::LongLong},
        {"largest 64-bit integer", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
            QMetaType::LongLong},
        {"unsigned", 7u, qint64(7), QMetaType::LongLong},
        {"integral double stays a double", 3.0, 3.0, QMetaType::Double},
        {"fractional double", 0.9, 0.9, QMetaType::Double},
        {"float", 1.5f, 1.5, QMetaType::Double},
        {"text", u"dark"_s, u"dark"_s, QMetaType::QString},
        {"text that looks like a number", u"42"_s, u"42"_s, QMetaType::QString},
        {"text that looks like a bool", u"true"_s, u"true"_s, QMetaType::QString},
        {"empty text", u""_s, u""_s, QMetaType::QString},
        {"bytes", QByteArray("\x00\xff{\"data\"}", 10), QByteArray("\x00\xff{\"data\"}", 10), QMetaType::QByteArray},
        {"string list", QStringList {u"a"_s, u"b"_s}, QVariantList {u"a"_s, u"b"_s}, QMetaType::QVariantList},
        {"mixed list", QVariantList {1, 2.5, true, u"x"_s}, QVariantList {qint64(1), 2.5, true, u"x"_s},
            QMetaType::QVariantList},
        {"empty list", QVariantList {}, QVariantList {}, QMetaType::QVariantList},
        {"dictionary", QVariantMap {{u"track"_s, u"t1"_s}, {u"elapsed"_s, 12.0}, {u"shuffle"_s, false}},
            QVariantMap {{u"track"_s, u"t1"_s}, {u"elapsed"_s, 12.0}, {u"shuffle"_s, false}}, QMetaType::QVariantMap},
        {"hash becomes a dictionary", QVariantHash {{u"n"_s, 1}}, QVariantMap {{u"n"_s, qint64(1)}},
            QMetaType::QVariantMap},
        {"nested", QVariantMap {{u"data"_s, QByteArray("{}")}, {u"list"_s, QVariantList {QVariantMap {}}}},
            QVariantMap {{u"data"_s, QByteArray("{}")}, {u"list"_s, QVariantList {QVariantMap {}}}},
            QMetaType::QVariantMap},
    };
    return cases;
}

// Equal values of equal types, all the way down: QVariant's own == finds 3 equal to 3.0.
void expectSameTyped(const QVariant &actual, const QVariant &expected)
{
    // ASSERT leaves only this call. It stops a value of the wrong type from being converted below,
    // while the caller goes on with the next element.
    ASSERT_EQ(actual.typeId(), expected.typeId())
        << "expected " << expected.metaType().name() << ", found " << actual.metaType().name();
    if (expected.typeId() == QMetaType::QVariantList) {
        const QVariantList a = actual.toList(), e = expected.toList();
        ASSERT_EQ(a.size(), e.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            expectSameTyped(a[i], e[i]);
    } else if (expected.typeId() == QMetaType::QVariantMap) {
        const QVariantMap a = actual.toMap(), e = expected.toMap();
        // Compared before the lookups, because a missing key would give an invalid value and a
        // misleading message about types.
        ASSERT_EQ(a.keys(), e.keys());
        for (const QString &key : e.keys())
            expectSameTyped(a[key], e[key]);
    } else {
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(UserDefaultsTest, ValuesKeepTheirTypeAcrossARestart)
{
    {
        const auto defaults = open();
        for (const TypedCase &testCase : typedCases()) {
            SCOPED_TRACE(testCase.name);
            // Read back from the same store at once: the normal form must apply from set() on, not
            // only after the file has been read.
            defaults->set(QString::fromLatin1(testCase.name), testCase.given);
            const QVariant value = defaults->value(QString::fromLatin1(testCase.name));
            EXPECT_EQ(value.typeId(), testCase.type);
            expectSameTyped(value, testCase.stored);
        }
    }
    const auto restarted = open();
    // Counts the keys, so an entry that appeared beyond the expected ones would also be found.
    EXPECT_EQ(restarted->values().size(), typedCases().size());
    for (const TypedCase &testCase : typedCases()) {
        SCOPED_TRACE(testCase.name);
        expectSameTyped(restarted->value(QString::fromLatin1(testCase.name)), testCase.stored);
    }
}

TEST_F(UserDefaultsTest, MissingKeyGivesTheFallback)
{
    const auto defaults = open();
    EXPECT_FALSE(defaults->contains(u"desktopSpeechRate"_s));
    // Without a fallback, a missing key gives an invalid QVariant. A stored value cannot look like
    // that, since setting an invalid one removes the key.
    EXPECT_FALSE(defaults->value(u"desktopSpeechRate"_s).isValid());
    EXPECT_EQ(defaults->value(u"desktopSpeechRate"_s, 0.9), QVariant(0.9));
    EXPECT_FALSE(QFile::exists(path())) << "reading writes nothing";
}

TEST_F(UserDefaultsTest, RemoveAndInvalidValueDeleteTheKey)
{
    {
        const auto defaults = open();
        defaults->set(u"a"_s, 1);
        defaults->set(u"b"_s, 2);
        defaults->set(u"c"_s, 3);
        defaults->remove(u"a"_s);
        // An invalid value means removal, so this must leave the same state as remove() does for
        // "a".
        defaults->set(u"b"_s, QVariant());
        EXPECT_FALSE(defaults->contains(u"a"_s));
        EXPECT_FALSE(defaults->contains(u"b"_s));
    }
    const auto restarted = open();
    EXPECT_EQ(restarted->values().keys(), QStringList {u"c"_s});
}

// One sequence of calls on a fresh store and the contents it must end with. The test compares
// `file` with the values in memory as well.
struct BackgroundCase
{
    const char *name;
    std::function<void(UserDefaults &)> act;
    QVariantMap file; // what the file holds once the writes are done
};

// GoogleTest finds this by the argument's namespace and prints the case's name; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const BackgroundCase &testCase, std::ostream *out)
{
    *out << testCase.name;
}

const QList<BackgroundCase> &backgroundCases()
{
    // Fifty changes to one key, from 0.0 to 49.0. The cases below capture this lambda by copy,
    // since they live in a static list that outlasts this call.
    const auto quickChanges = [](UserDefaults &defaults) {
        for (int step = 0; step < 50; ++step)
            defaults.setInBackground(u"position"_s, double(step));
    };
    static const QList<BackgroundCase> cases {
        {"quick changes: the last one stays", quickChanges, {{u"position"_s, 49.0}}},
        {"quick changes, then one that waits: the waiting one stays",
            [=](UserDefaults &defaults) {
                // These changes may be written or still waiting when set() runs. In either case a
                // leftover 49.0 must not land after the 99.0.
                quickChanges(defaults);
                defaults.set(u"position"_s, 99.0);
            },
            {{u"position"_s, 99.0}}},
        {"a change that waits, then one that does not: the last stays",
            [](UserDefaults &defaults) {
                defaults.set(u"track"_s, u"a"_s);
                defaults.setInBackground(u"track"_s, u"b"_s);
            },
            {{u"track"_s, u"b"_s}}},
        // Held: the writer thread takes nothing until the hold ends, so each waiting
        // write is still waiting when the next change comes.
        {"held quick changes: the newest replaces the older ones",
            [=](UserDefaults &defaults) {
                defaults.holdBackgroundWrites();
                quickChanges(defaults);
            },
            {{u"position"_s, 49.0}}},
        {"a held change, then set of the same key: set drops the held write",
            [](UserDefaults &defaults) {
                // If the held 1.0 were still written when the hold ends, the file would go back
                // from 2.0 to 1.0.
                defaults.holdBackgroundWrites();
                defaults.setInBackground(u"position"_s, 1.0);
                defaults.set(u"position"_s, 2.0);
            },
            {{u"position"_s, 2.0}}},
        {"a held change, then set of another key: the file has both",
            [](UserDefaults &defaults) {
                // Here set() may drop nothing: the waiting write belongs to another key and has to
                // reach the file as well.
                defaults.holdBackgroundWrites();
                defaults.setInBackground(u"position"_s, 1.0);
                defaults.set(u"track"_s, u"a"_s);
            },
            {{u"position"_s, 1.0}, {u"track"_s, u"a"_s}}},
        {"a held change, then remove: the key stays removed",
            [](UserDefaults &defaults) {
                // Stored before the hold, so that the expected file is not empty and the removal
                // can be seen to spare the other key.
                defaults.set(u"track"_s, u"a"_s);
                defaults.holdBackgroundWrites();
                defaults.setInBackground(u"position"_s, 1.0);
                defaults.remove(u"position"_s);
            },
            {{u"track"_s, u"a"_s}}},
        {"a held change, then an invalid background value: the key stays removed",
            [](UserDefaults &defaults) {
                // Removal in the background follows the same rule as remove(): the waiting 1.0 is
                // given up. The file may never have been written in this case, and a missing file
                // reads as empty.
                defaults.holdBackgroundWrites();
                defaults.setInBackground(u"position"_s, 1.0);
                defaults.setInBackground(u"position"_s, QVariant());
            },
            {}},
        {"held after a set: the set is in the file, the held change follows",
            [](UserDefaults &defaults) {
                // The hold stops only the writer thread's work. The set() goes through, and the
                // later background value must still replace it.
                defaults.holdBackgroundWrites();
                defaults.set(u"position"_s, 1.0);
                defaults.setInBackground(u"position"_s, 2.0);
            },
            {{u"position"_s, 2.0}}},
    };
    return cases;
}

class BackgroundWrites : public UserDefaultsTest, public ::testing::WithParamInterface<BackgroundCase>
{
};

// The file never ends older than the last change, whichever way the changes were asked
// for, whether flush() or the store's end writes them.
TEST_P(BackgroundWrites, TheFileEndsWithTheLastChange)
{
    // The sequence runs twice, once ended by flush() and once by the store's destruction alone,
    // because either must write what is still waiting.
    const BackgroundCase &testCase = GetParam();
    {
        const auto defaults = open();
        testCase.act(*defaults);
        defaults->flush();
        // Opens a second store while the first is alive, so the values come from the file and not
        // from the first store's memory.
        EXPECT_EQ(open()->values(), testCase.file) << "after flush";
        EXPECT_EQ(defaults->values(), testCase.file) << "in memory";
    }
    // Destroying the store after the flush must not bring back an older value.
    EXPECT_EQ(open()->values(), testCase.file) << "after the store's end";

    // The second run has to start without a file. remove() fails when there is none, which is fine
    // here, so only a file that is still present stops the test.
    ASSERT_TRUE(QFile::remove(path()) || !QFile::exists(path()));
    {
        const auto defaults = open();
        testCase.act(*defaults);
    }
    EXPECT_EQ(open()->values(), testCase.file) << "after the store's end without flush";
}

INSTANTIATE_TEST_SUITE_P(UserDefaults, BackgroundWrites, ::testing::ValuesIn(backgroundCases()));

TEST_F(UserDefaultsTest, ABackgroundWriteIsReadableAtOnceAndReachesTheFileByFlush)
{
    const auto defaults = open();
    // Without the hold, the writer thread could save the value before the check that no file
    // exists, and the test would pass or fail by timing.
    defaults->holdBackgroundWrites();
    defaults->setInBackground(u"position"_s, 1.5);
    EXPECT_EQ(defaults->value(u"position"_s), QVariant(1.5)) << "readable before the write";
    EXPECT_FALSE(QFile::exists(path())) << "written while held";
    defaults->flush();
    EXPECT_EQ(open()->value(u"position"_s), QVariant(1.5)) << "in the file after flush";

    // flush() ended the hold: the writer thread takes the next change.
    defaults->setInBackground(u"position"_s, 2.5);
    // Were the hold still on, the change made after the first flush would also have to wait; this
    // flush and the read after it cover the second round.
    defaults->flush();
    EXPECT_EQ(open()->value(u"position"_s), QVariant(2.5));
}

TEST_F(UserDefaultsTest, BackgroundWriteSignalsAndRefusesAsSetDoes)
{
    const auto defaults = open();
    QStringList changes;
    QObject::connect(defaults.get(), &UserDefaults::changed, [&](const QString &key) { changes.append(key); });
    defaults->setInBackground(u"a"_s, 1);
    // An int and a qint64 of 1 share one normal form, so this is the same value and gives no
    // second signal.
    defaults->setInBackground(u"a"_s, qint64(1));
    EXPECT_EQ(changes, QStringList {u"a"_s}) << "an equal value is no change";
    // Thrown to the caller at once, before anything is handed to the writer thread, where nobody
    // could catch it.
    EXPECT_THROW(defaults->setInBackground(u"b"_s, std::nan("")), std::invalid_argument);
    EXPECT_FALSE(defaults->contains(u"b"_s));
    defaults->setInBackground(u"a"_s, QVariant());
    EXPECT_FALSE(defaults->contains(u"a"_s));
    defaults->flush();
    // A missing file also reads as empty, so this holds whether or not anything was written in
    // between.
    EXPECT_TRUE(open()->values().isEmpty());
}

TEST_F(UserDefaultsTest, ChangedIsSignalledForRealChangesOnly)
{
    const auto defaults = open();
    QStringList changed;
    QObject::connect(defaults.get(), &UserDefaults::changed, [&changed](const QString &key) { changed.append(key); });
    // Hands over the names collected so far and clears the list, so each expectation sees only the
    // signals since the previous call.
    const auto keys = [&changed] { return std::exchange(changed, {}); };

    defaults->set(u"desktopAppearance"_s, u"dark"_s);
    EXPECT_EQ(keys(), QStringList {u"desktopAppearance"_s});
    defaults->set(u"desktopAppearance"_s, u"dark"_s);
    EXPECT_EQ(keys(), QStringList {}) << "the same value again";
    defaults->set(u"desktopAppearance"_s, u"light"_s);
    EXPECT_EQ(keys(), QStringList {u"desktopAppearance"_s});

    defaults->set(u"rate"_s, 1);
    // Called only to drop the signal of the integer, so that the next check counts the double
    // alone.
    keys();
    defaults->set(u"rate"_s, 1.0);
    EXPECT_EQ(keys(), QStringList {u"rate"_s}) << "an integer replaced by a double is a change";
    EXPECT_EQ(defaults->value(u"rate"_s).typeId(), QMetaType::Double);

    defaults->remove(u"rate"_s);
    EXPECT_EQ(keys(), QStringList {u"rate"_s});
    defaults->remove(u"rate"_s);
    EXPECT_EQ(keys(), QStringList {}) << "removing an absent key";
}

TEST_F(UserDefaultsTest, UnsupportedValuesAreRefusedAndNothingIsStored)
{
    const auto defaults = open();
    int changed = 0;
    QObject::connect(defaults.get(), &UserDefaults::changed, [&changed] { ++changed; });
    // Values are checked all the way down: one NaN or invalid item inside a list or dictionary
    // refuses the whole value. The last case is 2^64 - 1, while the largest integer that can be
    // stored is 2^63 - 1.
    const struct
    {
        const char *name;
        QVariant value;
    } cases[] = {
        {"date", QDateTime::currentDateTimeUtc()},
        {"NaN", std::nan("")},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"NaN inside a list", QVariantList {1, std::nan("")}},
        {"invalid inside a dictionary", QVariantMap {{u"x"_s, QVariant()}}},
        {"unsigned beyond 64-bit signed", std::numeric_limits<quint64>::max()},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_THROW(defaults->set(u"key"_s, testCase.value), std::invalid_argument);
    }
    EXPECT_FALSE(defaults->contains(u"key"_s));
    EXPECT_EQ(changed, 0);
    // The refusal comes before any write, so not even an empty file is made.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(UserDefaultsTest, DamagedFileStartsEmptyAndDamagedEntryIsSkipped)
{
    // No store has saved yet, and QFile::open does not create folders.
    ASSERT_TRUE(QDir().mkpath(directory.filePath(u"settings"_s)));
    // Damage to the JSON itself, or a top level that is no object, loses every key. Damage inside
    // one entry loses that entry only, and it counts for the top-level key: the untagged 2 in the
    // list drops all of "a", though the item before it is sound.
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList keys;
    } cases[] = {
        {"not JSON", "{\"a\": {\"bool\": tru", {}},
        {"an array", "[1, 2]", {}},
        {"an untagged value", R"({"a": true, "b": {"bool": true}})", {u"b"_s}},
        {"two tags", R"({"a": {"bool": true, "int": "1"}, "b": {"int": "2"}})", {u"b"_s}},
        {"integer that is not decimal", R"({"a": {"int": "1x"}, "b": {"int": "2"}})", {u"b"_s}},
        {"bytes that are not Base64", R"({"a": {"data": "***"}, "b": {"data": "AA=="}})", {u"b"_s}},
        {"unknown tag", R"({"a": {"date": 0}, "b": {"string": "x"}})", {u"b"_s}},
        {"damage deep in a list", R"({"a": {"list": [{"int": "1"}, 2]}, "b": {"list": []}})", {u"b"_s}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile file(path());
        // Truncate is needed because each case writes over the file of the one before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testCase.text);
        file.close();
        EXPECT_EQ(open()->values().keys(), testCase.keys);
    }
}

// Bytes of every value, long enough that their Base64 runs far past any buffer.
QByteArray largeBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // 7 is odd, so 256 steps in a row meet the byte values widely, and index / 251 shifts the
    // pattern as it goes on. At index 251 the sum is 1757 + 1 = 1758, which gives 222. A piece
    // lost or swapped between buffers therefore shows up in a comparison.
    for (qsizetype index = 0; index < size; ++index)
        bytes[index] = char((index * 7 + index / 251) & 0xff);
    return bytes;
}

// The stored form of a value built with Qt's JSON classes, as the file has always held it.
QJsonValue referenceForm(const QVariant &value)
{
    // Each value becomes an object with one member whose name is its type: qint64(3) gives
    // {"int":"3"} and 3.0 gives {"double":3}. Lists and dictionaries recurse, so every nested item
    // carries a tag of its own. Only normal forms are handled; an int or a QStringList ends in the
    // default branch and fails the test.
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QJsonObject {{u"bool"_s, value.toBool()}};
    case QMetaType::LongLong:
        return QJsonObject {{u"int"_s, QString::number(value.toLongLong())}};
    case QMetaType::Double:
        return QJsonObject {{u"double"_s, value.toDouble()}};
    case QMetaType::QString:
        return QJsonObject {{u"string"_s, value.toString()}};
    case QMetaType::QByteArray:
        return QJsonObject {{u"data"_s, QString::fromLatin1(value.toByteArray().toBase64())}};
    case QMetaType::QVariantList: {
        QJsonArray items;
        for (const QVariant &item : value.toList())
            items.append(referenceForm(item));
        return QJsonObject {{u"list"_s, items}};
    }
    case QMetaType::QVariantMap: {
        QJsonObject members;
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            members.insert(it.key(), referenceForm(it.value()));
        return QJsonObject {{u"dict"_s, members}};
    }
    default:
        ADD_FAILURE() << "no reference form for " << value.metaType().name();
        return {};
    }
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty one, so callers that
    // care must check for existence themselves.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST_F(UserDefaultsTest, TheFileIsExactlyWhatQtsJsonWriterMakesOfTheTypedValues)
{
    const auto defaults = open();
    QVariantMap given;
    for (const TypedCase &testCase : typedCases())
        given.insert(QString::fromLatin1(testCase.name), testCase.stored);
    // Keys that need escaping or sort differently as UTF-16, and bytes in every position.
    given.insert(u"quote \" and \\ and \n"_s, u"ctrl \u0001 tab \t é 中 😀"_s);
    given.insert(u"é"_s, QVariantList {largeBytes(100'000), QVariantMap {{u"data"_s, largeBytes(3)}}});
    given.insert(u"😀 astral"_s, -0.0);
    given.insert(u"\uffee wide"_s, QVariantMap {{u"z"_s, 1e300}, {u"A"_s, QByteArray()}, {u""_s, QVariantMap {}}});
    // Here "data" is a top-level key, a member's name and the type tag at once, so the writer must
    // tell them apart by position and not by the word.
    given.insert(u"data"_s, QVariantMap {{u"data"_s, largeBytes(5)}, {u"node"_s, u"data"_s}});
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        defaults->set(it.key(), it.value());

    // QJsonObject keeps its members sorted by key, so the byte comparison also fixes the order of
    // keys in the store's file, and not just their values.
    QJsonObject reference;
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        reference.insert(it.key(), referenceForm(it.value()));
    EXPECT_EQ(fileContents(path()), QJsonDocument(reference).toJson(QJsonDocument::Compact));
}

TEST_F(UserDefaultsTest, BytesAreReadInEverySpellingJsonAllows)
{
    ASSERT_TRUE(QDir().mkpath(directory.filePath(u"settings"_s)));
    const QByteArray large = largeBytes(300'000);
    const QByteArray largeBase64 = large.toBase64();
    const struct
    {
        const char *name;
        QByteArray text;
        QVariantMap expected;
    } cases[] = {
        {"spaces around the colon", "{ \"a\" : { \"data\"\n:\t\"AP8=\" } }", {{u"a"_s, QByteArray("\x00\xff", 2)}}},
        {"escaped slash and key", R"({"a": {"d\u0061ta": "A\/8="}})", {{u"a"_s, QByteArray("\x03\xff", 2)}}},
        {"escaped quote before the value", R"({"\"data": {"data": "AA=="}})", {{u"\"data"_s, QByteArray(1, '\0')}}},
        {"a text that reads data", R"({"a": {"string": "data"}, "b": {"list": ["data", {"data": ""}]}})",
            {{u"a"_s, u"data"_s}}},
        {"large bytes in a record",
            "{\"r\":{\"dict\":{\"data\":{\"data\":\"" + largeBase64
                + "\"},\"node\":{\"string\":\"hongKong\"}}},\"s\":{\"data\":\"QQ==\"}}",
            {{u"r"_s, QVariantMap {{u"data"_s, large}, {u"node"_s, u"hongKong"_s}}}, {u"s"_s, QByteArray("A")}}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testCase.text);
        file.close();
        const auto defaults = open();
        // The keys are compared first: the loop below visits only the expected ones and would miss
        // an entry that should have been refused.
        EXPECT_EQ(defaults->values().keys(), testCase.expected.keys());
        for (auto it = testCase.expected.cbegin(); it != testCase.expected.cend(); ++it)
            expectSameTyped(defaults->value(it.key()), it.value());
    }
}

// Texts full of escapes, long enough that the reader's buffers (256 KiB) end inside them:
// an escaped quote or backslash there must not end the text, or the reader would take
// the "data" in the text for a member and cut its value out. Each byte of the text's
// period of 19 bytes meets the end of a buffer in one of the shifts.
TEST_F(UserDefaultsTest, LongTextsFullOfEscapesSurviveARestart)
{
    const QString period = u"\"data\":\"QQ==\"\\"_s; // written \"data\":\"QQ==\"\\\\ (19 bytes)
    QString escapes;
    // 20,000 periods of 19 bytes make 380,000 bytes in the file, so the first 262,144 end well
    // inside this text.
    for (int index = 0; index < 20'000; ++index)
        escapes += period;
    // Each leading "x" is one byte in the file and moves the escapes by one, so 19 shifts go once
    // through the period.
    for (int shift = 0; shift < 19; ++shift) {
        SCOPED_TRACE(shift);
        const QVariantMap given {{u"text"_s, QString(QString(shift, u'x') + escapes)},
            {u"z"_s, QVariantList {escapes, QByteArray("\"data\"")}}};
        {
            const auto defaults = open();
            for (auto it = given.cbegin(); it != given.cend(); ++it)
                defaults->set(it.key(), it.value());
        }
        const auto restarted = open();
        EXPECT_EQ(restarted->values().keys(), given.keys());
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            expectSameTyped(restarted->value(it.key()), it.value());
    }
}

// A record's "data" member wherever the reader's buffer (256 KiB) ends: in its name, at
// its colon or in its value, the bytes come back.
TEST_F(UserDefaultsTest, BytesWhoseMemberMeetsTheEndOfTheReadersBufferSurviveARestart)
{
    const QByteArray bytes = largeBytes(1000);
    // "a filler" sorts before "b record", so each further "x" moves the record one byte towards
    // the end of the file.
    const auto write = [&](qsizetype filler) {
        const auto defaults = open();
        defaults->set(u"a filler"_s, QString(filler, u'x'));
        defaults->set(u"b record"_s, QVariantMap {{u"data"_s, bytes}, {u"node"_s, u"hongKong"_s}});
    };
    // A trial write to measure with: it shows where the record stands when the filler is 1000
    // long.
    write(1000);
    const qsizetype at = fileContents(path()).indexOf(R"({"data":{"data":")");
    ASSERT_GT(at, 0);
    // At shift 0 the brace has offset 262,143, the last byte of the first 256 KiB. At -20 it lies
    // 20 bytes earlier; the tag and its opening quote take 16 of those, so the buffer ends 4
    // characters into the Base64. At 4 the brace already lies in the next buffer.
    for (qsizetype shift = -20; shift <= 4; ++shift) {
        SCOPED_TRACE(shift);
        // The buffer's end falls `shift` bytes after the brace before "data".
        write(1000 + 256 * 1024 - at + shift - 1);
        const QVariant record = open()->value(u"b record"_s);
        EXPECT_EQ(record.toMap().value(u"data"_s), QVariant(bytes));
        EXPECT_EQ(record.toMap().value(u"node"_s), QVariant(u"hongKong"_s));
    }
}

TEST_F(UserDefaultsTest, LargeBytesSurviveARestartAndADamagedCopyIsRefused)
{
    // 2,097,153 bytes divide by 3, so the Base64 text has no padding of its own, and any "=" in
    // the damaged copies was put there by the test.
    const QByteArray large = largeBytes(2 * 1024 * 1024 + 1);
    open()->set(u"record"_s, QVariantMap {{u"data"_s, large}, {u"node"_s, u"hongKong"_s}});
    const QByteArray written = fileContents(path());
    {
        const auto restarted = open();
        EXPECT_EQ(restarted->value(u"record"_s).toMap().value(u"data"_s).toByteArray(), large);
    }
    // The first colon followed by a quote stands directly before the Base64 text, because the
    // outer members hold objects. A failed search gives -1 + 2 = 1, which the next check refuses.
    const qsizetype base64At = written.indexOf(":\"") + 2;
    ASSERT_GT(base64At, 1);
    QByteArray badCharacter = written;
    badCharacter[base64At + 1000] = '*';
    // Padding where a reader's buffer of 256 KiB of text might end, with more text after it.
    QByteArray innerPadding = written;
    // 262,144 is a multiple of 4, so the "==" closes a full group of four and looks like a proper
    // end to a decoder that takes the text buffer by buffer. It is wrong only because more text
    // follows.
    innerPadding.replace(base64At + 256 * 1024 - 2, 2, "==");
    QByteArray escapedGarbage = written;
    // The file gets a backslash and an "n", a valid JSON escape for a line feed. The JSON stays
    // well formed, so the entry has to be refused by the Base64 check.
    escapedGarbage.replace(base64At + 1000, 1, "\\n");
    // The record is the only entry in the large file, so broken JSON and refused bytes both leave
    // no keys. The last two cases have a second entry, which shows that only the wrong one is
    // dropped: there "data" holds a number, or a dictionary's member lacks its tag.
    const struct
    {
        const char *name;
        QByteArray text;
        QStringList keys;
    } cases[] = {
        {"cut in half", written.left(written.size() / 2), {}},
        {"cut before the last brace", written.chopped(1), {}},
        {"cut just after the bytes", written.left(base64At + large.toBase64().size() + 1), {}},
        {"no closing quote at all", written.left(base64At + 10), {}},
        {"a character outside Base64", badCharacter + "", {}},
        {"padding before the end", innerPadding, {}},
        {"an escaped control character", escapedGarbage, {}},
        {"bytes given as a number", R"({"a": {"data": 12}, "b": {"data": "QQ=="}})", {u"b"_s}},
        {"a data member that is not typed", R"({"a": {"dict": {"data": "QQ=="}}, "b": {"data": "QQ=="}})", {u"b"_s}},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(testCase.text);
        file.close();
        EXPECT_EQ(open()->values().keys(), testCase.keys);
    }
}

// Files that stores of earlier versions wrote: read back value for value, and written again
// byte for byte. Bytes of sizes around the writer's and the reader's buffers (256 KiB of text).
TEST_F(UserDefaultsTest, FilesOfEarlierVersionsReadBackAndAreWrittenAgainByteForByte)
{
    ASSERT_TRUE(QDir().mkpath(directory.filePath(u"settings"_s)));
    // Base64 turns 3 bytes into 4 characters, so 196,608 bytes fill exactly 262,144 characters.
    // The sizes below lie one byte under, at and over that, then past two and past many buffers.
    const qsizetype piece = 256 * 1024 / 4 * 3;
    QVariantMap large;
    for (const qsizetype size : {piece - 1, piece, piece + 1, 2 * piece + 2, qsizetype(3 * 1024 * 1024 + 1)})
        large.insert(u"bytes "_s + QString::number(size), largeBytes(size));
    large.insert(
        u"dashboardLastSnapshot"_s, QVariantMap {{u"data"_s, largeBytes(5 * 1024 * 1024)}, {u"node"_s, u"hongKong"_s}});
    large.insert(u"dashboardPreferredNode"_s, u"beijing"_s);
    const struct
    {
        const char *name;
        QByteArray text;
        QVariantMap values;
    } cases[] = {
        {"a small file as it was written",
            R"({"a":{"data":"AP8="},"b":{"dict":{"data":{"data":"QUJD"},"node":{"string":"hongKong"}}},)"
            R"("e":{"data":""},"n":{"int":"-42"},"x":{"list":[{"double":0.5},{"bool":true}]}})",
            {{u"a"_s, QByteArray("\x00\xff", 2)},
                {u"b"_s, QVariantMap {{u"data"_s, QByteArray("ABC")}, {u"node"_s, u"hongKong"_s}}},
                {u"e"_s, QByteArray()}, {u"n"_s, qint64(-42)}, {u"x"_s, QVariantList {0.5, true}}}},
        {"large bytes as Qt's JSON writer wrote them", {}, large},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QByteArray text = testCase.text;
        // An empty text marks the case whose file is built here by Qt's own writer, as megabytes
        // of Base64 cannot stand in the table.
        if (text.isEmpty()) {
            QJsonObject reference;
            for (auto it = testCase.values.cbegin(); it != testCase.values.cend(); ++it)
                reference.insert(it.key(), referenceForm(it.value()));
            text = QJsonDocument(reference).toJson(QJsonDocument::Compact);
        }
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(text), text.size());
        file.close();

        // A limit far above the file's size: what is read matters here, not how much.
        const auto defaults = open(qint64(64) << 20);
        EXPECT_EQ(defaults->values().keys(), testCase.values.keys());
        for (auto it = testCase.values.cbegin(); it != testCase.values.cend(); ++it)
            expectSameTyped(defaults->value(it.key()), it.value());
        // A change and its undoing rewrite the file twice, the second time with the same values.
        defaults->set(u"zz added"_s, true);
        defaults->remove(u"zz added"_s);
        const QByteArray rewritten = fileContents(path());
        // The size is compared on its own because it prints as two numbers. The contents go
        // through EXPECT_TRUE, since EXPECT_EQ would print megabytes; the lambda finds the first
        // offset that differs instead.
        EXPECT_EQ(rewritten.size(), text.size());
        EXPECT_TRUE(rewritten == text) << "the file differs from byte " << [&] {
            qsizetype at = 0;
            while (at < std::min(rewritten.size(), text.size()) && rewritten[at] == text[at])
                ++at;
            return at;
        }();
    }
}

TEST_F(UserDefaultsTest, StartingRemovesTheTemporaryFilesOfAnEarlierRunsInterruptedSaves)
{
    // Saves one value and ends the store, which also creates the folder for the leftovers.
    open()->set(u"kept"_s, u"value"_s);
    const QDir folder = QFileInfo(path()).dir();
    // What a run killed while saving leaves: its temporary files, partly written.
    for (const QString &name : {u".UserDefaults.json.Ab12Cd"_s, u".UserDefaults.json.x9Y8z7"_s}) {
        // The names follow the pattern of the store's temporary files: a dot, the file's name,
        // another dot and six characters.
        QFile leftover(folder.filePath(name));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("{\"partial");
    }
    // A file of another name must survive, so the store may not simply empty the folder.
    QFile notOurs(folder.filePath(u"notes.txt"_s));
    ASSERT_TRUE(notOurs.open(QIODevice::WriteOnly));
    notOurs.close();

    // Starting alone clears them, before any save.
    const std::unique_ptr<UserDefaults> restarted = open();
    // Hidden files have to be asked for: the leftovers start with a dot and would otherwise be
    // missing from the list even if they were still there.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name),
        (QStringList {u"UserDefaults.json"_s, u"notes.txt"_s}));
    EXPECT_EQ(restarted->value(u"kept"_s), QVariant(u"value"_s));
}

TEST_F(UserDefaultsTest, AChangeOfSeveralKeysRemovesThenStoresAndSignalsEachKeyThatDiffers)
{
    {
        const auto defaults = open();
        // Sets the starting values before the observer is connected, so their signals are not
        // counted.
        defaults->change({{u"a"_s, 1}, {u"b"_s, 2}, {u"c"_s, 3}, {u"same"_s, 3.0}});
        QStringList signalled;
        QObject::connect(defaults.get(), &UserDefaults::changed, [&](const QString &key) { signalled.append(key); });
        // "d" is removed and stored: stored wins. "c" goes by an invalid value, "gone" was never there.
        defaults->change(
            {{u"b"_s, u"two"_s}, {u"c"_s, QVariant()}, {u"d"_s, 4}, {u"same"_s, 3.0}}, {u"a"_s, u"d"_s, u"gone"_s});
        // Sorted because the test fixes which keys signal, once each, and not their order. "same"
        // keeps its value and "gone" never existed, so neither appears.
        signalled.sort();
        EXPECT_EQ(signalled, (QStringList {u"a"_s, u"b"_s, u"c"_s, u"d"_s}));
    }
    const auto restarted = open();
    EXPECT_EQ(restarted->values(), (QVariantMap {{u"b"_s, u"two"_s}, {u"d"_s, qint64(4)}, {u"same"_s, 3.0}}));

    // A change that changes nothing writes nothing.
    ASSERT_TRUE(QFile::remove(path()));
    // The file was just deleted, so any write would bring it back. "b" already holds this text and
    // "a" is already absent, which leaves nothing to save.
    restarted->change({{u"b"_s, u"two"_s}}, {u"a"_s});
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(UserDefaultsTest, AChangeWithARefusedValueChangesNothing)
{
    const auto defaults = open();
    defaults->change({{u"a"_s, 1}, {u"b"_s, 2}});
    const QByteArray before = fileContents(path());
    int signalled = 0;
    QObject::connect(defaults.get(), &UserDefaults::changed, [&signalled] { ++signalled; });
    // The new value for "a" and the removal of "b" are both acceptable; the NaN alone must stop
    // them. All values have to be checked before the first one is applied, or memory, file or
    // signals would show half of the change.
    EXPECT_THROW(defaults->change({{u"a"_s, 10}, {u"nan"_s, std::nan("")}}, {u"b"_s}), std::invalid_argument);
    EXPECT_EQ(defaults->values(), (QVariantMap {{u"a"_s, qint64(1)}, {u"b"_s, qint64(2)}}));
    EXPECT_EQ(fileContents(path()), before);
    EXPECT_EQ(signalled, 0);
}

// The whole change goes to the disk in one write: when that write fails, the file keeps all
// it held, where a write per key would have left it with the removals done and nothing stored.
TEST_F(UserDefaultsTest, AChangeWhoseWriteFailsLeavesTheFormerFileWhole)
{
    const QVariantMap former {{u"older copy"_s, largeBytes(1000)}, {u"node"_s, u"beijing"_s}};
    // The 1000 bytes become 1336 characters of Base64, which make up most of the former file.
    open()->change(former);
    const QByteArray before = fileContents(path());
    const auto defaults = open();
    {
        // Room for the file without the older copy; none for it with the new one.
        const testing::FileSizeLimit limit(rlim_t(before.size()));
        // The 2000 new bytes need 2668 characters, so the new file would be 1330 bytes larger than
        // the limit, even with the old copy gone and a key two characters shorter. The block ends
        // the limit before the next write.
        defaults->change({{u"new copy"_s, largeBytes(2000)}}, {u"older copy"_s});
    }
    EXPECT_EQ(fileContents(path()), before);
    // Read by a new store from the file, since the first store already holds the change in memory.
    EXPECT_EQ(open()->values(), former);
    // The change stays in memory and is written with the next one.
    defaults->set(u"node"_s, u"hongKong"_s);
    // Had the store forgotten the failed write, "new copy" would be missing here and "older copy"
    // would be back.
    EXPECT_EQ(open()->values(), (QVariantMap {{u"new copy"_s, largeBytes(2000)}, {u"node"_s, u"hongKong"_s}}));
}

// What stands at `path`, to be compared: a link's target, a folder's names or a file's bytes.
QString standingAt(const QString &path)
{
    const QFileInfo info(path);
    // Tested first, because isDir() and open() follow links. One case links to /dev/zero, and
    // reading that to its end would never finish.
    if (info.isSymLink())
        return u"link to "_s + info.symLinkTarget();
    if (info.isDir())
        return u"folder of "_s + QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ');
    QFile file(path);
    // A path where nothing stands and a file that cannot be opened give the same answer.
    if (!file.open(QIODevice::ReadOnly))
        return u"nothing"_s;
    return u"file of "_s + QString::fromLatin1(file.readAll().toHex());
}

// The names beside `path` that keep a file of it that could not be read.
QStringList keptAside(const QString &path)
{
    const QFileInfo info(path);
    // System and Hidden widen the list to entries a plain listing leaves out, such as a link to a
    // device.
    return info.dir().entryList(
        {info.fileName() + u".unreadable-*"_s}, QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name);
}

// A store's file with one text whose file is `size` bytes long.
QByteArray settingsFileOfSize(qsizetype size)
{
    const QByteArray frame = R"({"a":{"string":""}})";
    QByteArray text = frame;
    // Puts the filler between the two quotes. The frame is 19 bytes, so size 100 takes 81 times
    // "x"; `size` must not be less than 19.
    text.insert(frame.indexOf("\"\"") + 1, QByteArray(size - frame.size(), 'x'));
    return text;
}

// Anything at the settings path that the store cannot read whole gives what could be read,
// stays as it is while nothing is written, and is renamed beside itself, named in the log,
// before the first write; the new file holds what was read and the change.
TEST_F(UserDefaultsTest, AFileNotReadWholeIsSetAsideBeforeTheFirstWrite)
{
    constexpr qint64 sizeLimit = 4096;
    // Returns a step that writes the text later, at a path not known yet. The text is captured by
    // value, because the argument is gone by then.
    const auto writeText = [](const QByteArray &text) {
        return [text](const QString &path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(text), text.size());
        };
    };
    // `make` puts something at the settings path, and `keys` lists what a store must still read
    // from it. Only the damaged entry leaves a key; the other cases give an empty store.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> make;
        QStringList keys; // what the store reads of it
    } cases[] = {
        {"a folder where the file should be",
            [](const QString &path) {
                // The folder has a file inside, so the later comparison can tell that it was moved
                // with its contents and not replaced by an empty one.
                ASSERT_TRUE(QDir().mkpath(path));
                QFile inner(QDir(path).filePath(u"notes.txt"_s));
                ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
            },
            {}},
        {"not JSON", writeText("{\"a\": {\"bool\": tru"), {}},
        {"an array", writeText("[1, 2]"), {}},
        {"empty", writeText(""), {}},
        {"cut short", writeText(R"({"a":{"int":"1"},"b":{"string":"x)"), {}},
        {"one damaged entry", writeText(R"({"a":{"date":0},"b":{"string":"x"}})"), {u"b"_s}},
        {"one byte larger than the limit", writeText(settingsFileOfSize(sizeLimit + 1)), {}},
        {"a link to a file that never ends",
            [](const QString &path) { ASSERT_TRUE(QFile::link(u"/dev/zero"_s, path)); }, {}},
    };
    // Qt takes the message handler as a plain function pointer, so the lambda below cannot
    // capture. It can still reach a static variable.
    static QStringList warnings;
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new folder for each case, so that a file set aside by an earlier one is not counted.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"UserDefaults.json"_s);
        testCase.make(path);
        const QString before = standingAt(path);
        // Opened with the small limit, which makes the file of 4097 bytes one too large.
        const auto defaults = std::make_unique<UserDefaults>(path, sizeLimit);
        EXPECT_EQ(defaults->values().keys(), testCase.keys);
        EXPECT_EQ(standingAt(path), before) << "reading alone keeps the file where it is";
        EXPECT_EQ(keptAside(path), QStringList());

        warnings.clear();
        // The handler is in place only for the first set(), and the former one is put back right
        // after. Warnings given while the file was read are therefore not mistaken for the one
        // that names the renamed file.
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
                  if (type == QtWarningMsg)
                      warnings.append(message);
              });
        defaults->set(u"added"_s, true);
        qInstallMessageHandler(previous);

        const QStringList aside = keptAside(path);
        // Has to stop the test when the list is empty, since first() below needs an element.
        ASSERT_EQ(aside.size(), 1) << "kept: " << aside.join(u' ').toStdString();
        EXPECT_TRUE(QRegularExpression(u"\\AUserDefaults\\.json\\.unreadable-\\d{8}T\\d{6}\\.\\d{3}Z\\z"_s)
                        .match(aside.first())
                        .hasMatch())
            << aside.first().toStdString();
        // The renamed entry must be the very thing that stood there. For the link this means that
        // the link itself was moved, with its target unchanged.
        EXPECT_EQ(standingAt(folder.filePath(aside.first())), before);
        EXPECT_TRUE(warnings.join(u' ').contains(aside.first())) << warnings.join(u" | "_s).toStdString();
        // values() gives its keys in order, so the new key has to be sorted in: "added" comes
        // before "b".
        QStringList keys = QStringList(testCase.keys) << u"added"_s;
        keys.sort();
        EXPECT_EQ(UserDefaults(path, sizeLimit).values().keys(), keys);

        // Later writes rewrite the new file only.
        defaults->set(u"added"_s, false);
        // The file at the path is now the store's own and was written whole, so a second write
        // must not set it aside again.
        EXPECT_EQ(keptAside(path), aside);
    }
}

TEST_F(UserDefaultsTest, TheSizeLimitRefusesFilesLargerThanItOnly)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).path()));
    // The limit itself is allowed: 4096 bytes are read and 4097 refused. The last size is larger
    // than 256 KiB as well.
    for (const qint64 size : {qint64(100), qint64(4096), qint64(4097), qint64(300'000)}) {
        SCOPED_TRACE(size);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(settingsFileOfSize(size));
        file.close();
        // The store only reads here, so a refused file stays at the path, and the next round
        // writes over it.
        EXPECT_EQ(open(4096)->contains(u"a"_s), size <= 4096);
    }
}

// A file that cannot be renamed aside (here its name with the ending added is too long for
// the file system) is not written over: the change stays in memory, and nothing is saved.
TEST_F(UserDefaultsTest, AnUnreadFileThatCannotBeSetAsideIsNeverWrittenOver)
{
    // 240 characters: the store's temporary ".<name>.XXXXXX" fits in 255, "<name>.unreadable-…" does not.
    const QString path = directory.filePath(QString(235, u'n') + u".json"_s);
    const QByteArray damaged = R"({"a":{"date":0},"b":{"string":"x"}})";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }
    // The temporary name takes 1 + 240 + 1 + 6 = 248 characters and fits. The name for setting
    // aside takes 240 + 12 + 20 = 272, so the rename fails while saving as such would still be
    // possible.
    UserDefaults defaults(path);
    defaults.set(u"added"_s, true);
    // A second attempt by the other way of changing: one failed rename must not let a later write
    // through.
    defaults.change({{u"more"_s, 1}}, {u"b"_s});
    EXPECT_EQ(fileContents(path), damaged);
    // Listed with hidden files, to show that no temporary file was left beside the damaged one.
    EXPECT_EQ(QDir(directory.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {QFileInfo(path).fileName()});
    // Memory follows the changes all the same. "b" was read and then removed, and the damaged "a"
    // was never taken in.
    EXPECT_EQ(defaults.values(), (QVariantMap {{u"added"_s, true}, {u"more"_s, qint64(1)}}));
}

TEST_F(UserDefaultsTest, StandardStoreLivesInTheConfigurationFolder)
{
    EXPECT_EQ(UserDefaults::standardFilePath(),
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + u'/' + Bundle::identifier()
            + u"/UserDefaults.json"_s);
    // Two calls give the same object, so users of the standard store share one state and one
    // writer of the file.
    EXPECT_EQ(&UserDefaults::standard(), &UserDefaults::standard());
    EXPECT_EQ(UserDefaults::standard().filePath(), UserDefaults::standardFilePath());
}

} // namespace
} // namespace nvl
