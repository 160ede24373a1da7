#include "library/Shelf.h"
#include "model/Copy.h"
#include "support/BuildTree.h"
#include "support/QtPrinting.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QString sourceTree = nvl::testing::testSourceDirectory() + QStringLiteral("/../src");
const QString copyResource = nvl::testing::testSourceDirectory() + QStringLiteral("/../resources/Copy.json");

class CopyTable : public ::testing::Test
{
protected:
    Copy::Table loadText(const QByteArray &text)
    {
        const QString path = directory.filePath(u"Copy.json"_s);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        return Copy::load(path);
    }

    QTemporaryDir directory;
};

TEST_F(CopyTable, MissingResourceShowsTheKey)
{
    const Copy::Table table = Copy::load(directory.filePath(u"Copy.json"_s));
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(Copy::lookup(table, Language::ja, u"done"_s), u"done"_s);
    EXPECT_TRUE(Copy::load(QString()).isEmpty());
}

TEST_F(CopyTable, MalformedResourceGivesAnEmptyTable)
{
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"not JSON", "{\"en\": {\"done\": \"Done\""},
        {"empty file", ""},
        {"an array", "[{\"done\": \"Done\"}]"},
        {"a language that is a string", "{\"en\": {\"done\": \"Done\"}, \"ja\": \"完了\"}"},
        {"a text that is a number", "{\"en\": {\"done\": \"Done\", \"count\": 3}}"},
        {"a text that is null", "{\"en\": {\"done\": \"Done\", \"later\": null}}"},
        {"a text that is an object", "{\"en\": {\"done\": {\"text\": \"Done\"}}}"},
        {"trailing garbage", "{\"en\": {\"done\": \"Done\"}} x"},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const Copy::Table table = loadText(testCase.text);
        EXPECT_TRUE(table.isEmpty()) << table.size() << " languages read";
        EXPECT_EQ(Copy::lookup(table, Language::en, u"done"_s), u"done"_s);
    }
}

TEST_F(CopyTable, LookupFallsBackToEnglishThenToTheKey)
{
    const Copy::Table table = loadText(R"({
        "en": {"done": "Done", "later": "Later", "onlyEnglish": "Only English"},
        "ja": {"done": "完了"},
        "ko": {},
        "th": {"later": ""}
    })");
    ASSERT_FALSE(table.isEmpty());

    const struct
    {
        Language language;
        QString key;
        QString expected;
    } cases[] = {
        {Language::ja, u"done"_s, u"完了"_s}, // the language's own text
        {Language::ja, u"later"_s, u"Later"_s}, // the language lacks the key
        {Language::ko, u"done"_s, u"Done"_s}, // an empty language object
        {Language::vi, u"done"_s, u"Done"_s}, // no language object at all
        {Language::th, u"later"_s, u""_s}, // an empty text is still the language's text
        {Language::ja, u"missing"_s, u"missing"_s}, // neither map has it
        {Language::en, u"missing"_s, u"missing"_s},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(QString(raw(testCase.language) + u' ' + testCase.key).toStdString());
        EXPECT_EQ(Copy::lookup(table, testCase.language, testCase.key), testCase.expected);
    }
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        EXPECT_EQ(Copy::lookup(table, language, u"onlyEnglish"_s), u"Only English"_s);
    }
}

TEST_F(CopyTable, EmptyEnglishObjectLeavesTheKey)
{
    const Copy::Table table = loadText(R"({"en": {}, "ko": {}})");
    EXPECT_EQ(Copy::lookup(table, Language::ko, u"done"_s), u"done"_s);
}

TEST(CopyFormat, SubstitutesTheOnePlaceholderLiterally)
{
    const struct
    {
        const char *name;
        QString format;
        QString argument;
        QString expected;
    } cases[] = {
        {"placeholder in the middle", u"Version %@ is available"_s, u"2.1"_s, u"Version 2.1 is available"_s},
        {"placeholder at both ends", u"%@"_s, u"12"_s, u"12"_s},
        {"printf specifiers in the text stay", u"%s%n%d %@ 100%"_s, u"x"_s, u"%s%n%d x 100%"_s},
        {"specifiers in the argument stay", u"Open %@"_s, u"%s%n%@"_s, u"Open %s%n%@"_s},
        {"only the first placeholder is filled", u"%@ and %@"_s, u"a"_s, u"a and %@"_s},
        {"no placeholder: the argument does not appear", u"items"_s, u"3"_s, u"items"_s},
        {"a lone percent sign", u"%"_s, u"3"_s, u"%"_s},
        {"empty text", u""_s, u"3"_s, u""_s},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(Copy::substitute(testCase.format, testCase.argument), testCase.expected);
    }
}

TEST(CopyFormat, UnknownKeyIsUsedAsTheFormat)
{
    const Copy japanese(Language::ja);
    EXPECT_EQ(japanese.format(CopyKey(u"%s%n"_s), u"1.0"_s), u"%s%n"_s);
    EXPECT_EQ(japanese.format(CopyKey(u"no such key %@"_s), u"1.0"_s), u"no such key 1.0"_s);
}

TEST(CopyBundle, ReadsTheBundledTable)
{
    ASSERT_FALSE(Copy::values().isEmpty()) << "no Copy.json in the bundle folder";
    EXPECT_EQ(&Copy::values(), &Copy::values()) << "the table is read once";
    EXPECT_TRUE(Copy::values() == Copy::load(copyResource)) << "the bundle's copy differs from the resource";
    EXPECT_EQ(Copy(Language::zh)["done"_copy], u"完成"_s);
    EXPECT_EQ(Copy(Language::en)["done"_copy], u"Done"_s);
    EXPECT_EQ(Copy(Language::ja)["done"_copy], u"完了"_s);
    EXPECT_EQ(Copy(Language::ja)["no such key"_copy], u"no such key"_s);
}

// Every "<key>"_copy literal in a text, in order of appearance.
QStringList copyKeysIn(const QString &source)
{
    static const QRegularExpression literal(u"\"([^\"\\\\]+)\"_copy\\b"_s);
    QStringList keys;
    for (auto match = literal.globalMatch(source); match.hasNext();)
        keys.append(match.next().captured(1));
    return keys;
}

TEST(CopyKeys, LiteralsAreFoundInSource)
{
    const QString source = uR"(label->setText(copy["done"_copy]);
        status = "checking"_copy; // "notAKey"
        title = model.copy().format("newApp"_copy, version);
        QString plain = u"done"_s;
        CopyKey operator""_copy(const char *key, std::size_t length);)"_s;
    EXPECT_EQ(copyKeysIn(source), (QStringList {u"done"_s, u"checking"_s, u"newApp"_s}));
}

// The keys of the whole program, as its source spells them.
QSet<QString> keysUsedInSource(int &filesRead)
{
    QSet<QString> keys;
    filesRead = 0;
    QDirIterator files(sourceTree, {u"*.h"_s, u"*.cpp"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        ++filesRead;
        for (const QString &key : copyKeysIn(QString::fromUtf8(file.readAll())))
            keys.insert(key);
    }
    return keys;
}

void expectTextsInEveryLanguage(const Copy::Table &table, const QStringList &keys)
{
    for (const QString &key : keys) {
        for (Language language : allLanguages) {
            const QString text = table.value(raw(language)).value(key);
            EXPECT_FALSE(text.trimmed().isEmpty())
                << "no " << raw(language).toStdString() << " text for the key \"" << key.toStdString() << '"';
        }
    }
}

TEST(CopyKeys, EveryKeyUsedInSourceHasATextInEveryLanguage)
{
    const Copy::Table table = Copy::load(copyResource);
    ASSERT_FALSE(table.isEmpty()) << "cannot read " << copyResource.toStdString();
    int filesRead = 0;
    const QSet<QString> keys = keysUsedInSource(filesRead);
    ASSERT_GT(filesRead, 20) << "the source tree was not found at " << sourceTree.toStdString();
    ASSERT_FALSE(keys.isEmpty());
    QStringList sorted(keys.cbegin(), keys.cend());
    sorted.sort();
    expectTextsInEveryLanguage(table, sorted);
}

TEST(CopyKeys, KeysMadeAtRunTimeHaveATextInEveryLanguage)
{
    // The reader page and the PDF export name a shelf by the key of its raw value.
    QStringList keys;
    for (Shelf shelf : allShelves)
        keys.append(raw(shelf));
    expectTextsInEveryLanguage(Copy::load(copyResource), keys);
}

TEST(CopyKeys, KeysOfTheModelAndTheReaderHaveATextInEveryLanguage)
{
    // Status keys travel through the model as values and several reader keys are
    // looked up by views that come later; the table must hold them all already.
    const QStringList keys {u"checkIdle"_s, u"checking"_s, u"checkOkay"_s, u"checkError"_s, u"appHow"_s,
        u"libraryAvailable"_s, u"websiteNew"_s, u"libraryProgress"_s, u"libraryDone"_s, u"libraryFailed"_s,
        u"importLibrary"_s, u"readerPacksDone"_s, u"readerPacksFailed"_s, u"imagePreview"_s, u"actualReadingLanguage"_s,
        u"viewOnline"_s, u"original"_s, u"chapters"_s, u"editMarkdown"_s, u"markdownLocalNote"_s, u"markdownSource"_s,
        u"markdownSave"_s, u"markdownSaved"_s, u"markdownSaveError"_s, u"done"_s, u"articleFileFailed"_s,
        u"downloadWebsiteMarkdown"_s, u"websiteAttachments"_s, u"saveDrawIO"_s, u"editDrawIO"_s};
    expectTextsInEveryLanguage(Copy::load(copyResource), keys);
}

TEST(CopyKeys, EveryLanguageHasTheKeysOfEnglish)
{
    const Copy::Table table = Copy::load(copyResource);
    const QHash<QString, QString> english = table.value(u"en"_s);
    ASSERT_FALSE(english.isEmpty());
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const QHash<QString, QString> texts = table.value(raw(language));
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            EXPECT_TRUE(english.contains(it.key())) << "key only outside English: " << it.key().toStdString();
        EXPECT_EQ(texts.size(), english.size());
    }
}

TEST(CopyKeys, PercentSignsAppearOnlyAsOnePlaceholder)
{
    // A text is used as a format only through its one "%@"; any other "%" is a typo.
    const Copy::Table table = Copy::load(copyResource);
    for (auto language = table.cbegin(); language != table.cend(); ++language) {
        for (auto text = language->cbegin(); text != language->cend(); ++text) {
            const qsizetype percents = text.value().count(u'%');
            if (percents == 0)
                continue;
            EXPECT_TRUE(percents == 1 && text.value().count(u"%@"_s) == 1)
                << language.key().toStdString() << '.' << text.key().toStdString() << ": "
                << text.value().toStdString();
        }
    }
}

} // namespace
} // namespace nvl
