#include "home/catalogue/MobileCatalogue.h"
#include "platform/Bundle.h"
#include "platform/Json.h"
#include "platform/Url.h"
#include "skills/SkillLink.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

const QByteArray twoRecords = R"([
  {"id": "a", "title": "Mapping", "summary": "Draw it.", "category": "Skill", "url": "https://x.example/en/skills/a/"},
  {"id": "b", "title": "Triage", "summary": "Sort it.", "category": "Skill", "url": "https://x.example/en/skills/b/"}
])";
// The second record lacks its address.
const QByteArray secondWithoutUrl = R"([
  {"id": "a", "title": "Mapping", "summary": "Draw it.", "category": "Skill", "url": "https://x.example/en/skills/a/"},
  {"id": "b", "title": "Triage", "summary": "Sort it.", "category": "Skill"}
])";

// A bundle folder written by a test.
class CatalogueFolder
{
public:
    CatalogueFolder() { QDir(m_dir.path()).mkpath(u"MobileCatalog/covers"_s); }

    QString path() const { return m_dir.path(); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(m_dir.path() + u"/MobileCatalog/"_s + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void writePicture(const QString &name) const
    {
        QImage picture(12, 16, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        ASSERT_TRUE(picture.save(m_dir.path() + u"/MobileCatalog/"_s + name, "PNG"));
    }

private:
    QTemporaryDir m_dir;
};

MobileCatalogueItem item(QString title, QString summary, std::optional<QString> section = std::nullopt,
    std::optional<QString> detail = std::nullopt)
{
    MobileCatalogueItem made;
    made.id = u"id"_s;
    made.title = std::move(title);
    made.summary = std::move(summary);
    made.category = u"Skill"_s;
    made.section = std::move(section);
    made.detail = std::move(detail);
    made.url = u"https://x.example/en/skills/id/"_s;
    return made;
}

TEST(MobileCatalogue, OneBadRecordEmptiesOnlyItsLanguage)
{
    const CatalogueFolder folder;
    folder.write(u"catalog-en.json"_s, twoRecords);
    folder.write(u"catalog-ja.json"_s, secondWithoutUrl);
    folder.write(u"catalog-ko.json"_s, "[{\"id\": \"a\", \"title\": 1}]");
    folder.write(u"catalog-th.json"_s, "not json");

    const MobileCatalogue::Cache cache = MobileCatalogue::load(folder.path());
    ASSERT_EQ(cache.size(), 7u);
    ASSERT_EQ(cache.at(Language::en).size(), 2);
    EXPECT_EQ(cache.at(Language::en)[1].title, u"Triage"_s);
    EXPECT_TRUE(cache.at(Language::ja).isEmpty());
    EXPECT_TRUE(cache.at(Language::ko).isEmpty());
    EXPECT_TRUE(cache.at(Language::th).isEmpty());
    // No file at all.
    EXPECT_TRUE(cache.at(Language::zh).isEmpty());

    const MobileCatalogue::Cache none = MobileCatalogue::load(QString());
    ASSERT_EQ(none.size(), 7u);
    EXPECT_TRUE(none.at(Language::en).isEmpty());
}

TEST(MobileCatalogue, NullAndMissingOptionalFieldsAreAbsent)
{
    const QList<MobileCatalogueItem> items = MobileCatalogue::decode(R"([{"id": "g", "title": "Governance basics",
        "summary": "Who decides.", "category": "Skill", "section": null, "date": null, "cover": null,
        "url": "https://x.example/en/skills/g/", "extra": 3}])");
    ASSERT_EQ(items.size(), 1);
    const MobileCatalogueItem &decoded = items.front();
    EXPECT_EQ(decoded.section, std::nullopt);
    EXPECT_EQ(decoded.detail, std::nullopt);
    EXPECT_EQ(decoded.date, std::nullopt);
    EXPECT_EQ(decoded.cover, std::nullopt);
    EXPECT_TRUE(MobileCatalogue::matches(decoded, u"governance"_s));

    // A value that is not text, even in an optional field, makes the file invalid.
    EXPECT_THROW(MobileCatalogue::decode(R"([{"id": "g", "title": "t", "summary": "s", "category": "Skill",
        "url": "u", "section": 2}])"),
        json::JsonError);
    EXPECT_THROW(MobileCatalogue::decode(R"({"id": "g"})"), json::JsonError);
}

TEST(MobileCatalogue, CoversAreReadOnlyFromInsideTheFolder)
{
    const CatalogueFolder folder;
    folder.writePicture(u"book.png"_s);
    folder.writePicture(u"covers/book.png"_s);
    folder.write(u"covers/notes.txt"_s, "not a picture");
    // A picture beside the catalogue folder, which a refused name would reach.
    QImage outside(4, 4, QImage::Format_RGB32);
    outside.fill(Qt::red);
    ASSERT_TRUE(outside.save(folder.path() + u"/outside.png"_s, "PNG"));

    const std::optional<QImage> nested = MobileCatalogue::image(u"covers/book.png"_s, folder.path());
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(nested->size(), QSize(12, 16));
    EXPECT_TRUE(MobileCatalogue::image(u"book.png"_s, folder.path()).has_value());

    struct Case
    {
        QString cover;
        const char *why;
    };
    const Case refused[] = {
        {u"../outside.png"_s, "a parent step"},
        {u"covers/../book.png"_s, "a parent step inside the name"},
        {u"file://"_s + folder.path() + u"/outside.png"_s, "an address"},
        {folder.path() + u"/outside.png"_s, "an absolute path"},
        {folder.path() + u"/MobileCatalog/book.png"_s, "an absolute path into the folder itself"},
        {u"missing.png"_s, "no such file"},
        {u"covers/notes.txt"_s, "not a picture"},
        {QString(), "no name"},
    };
    for (const Case &test : refused) {
        SCOPED_TRACE(test.why);
        EXPECT_FALSE(MobileCatalogue::image(test.cover, folder.path()).has_value()) << test.cover.toStdString();
    }
}

TEST(MobileCatalogue, MatchesNeedsEveryTermInAnyOrderAndCase)
{
    const MobileCatalogueItem mapping
        = item(u"Mechanism mapping"_s, u"Boxes and arrows."_s, u"Research"_s, u"causal chain"_s);
    struct Case
    {
        QString query;
        bool matches;
    };
    const Case cases[] = {
        {u""_s, true},
        {u"    \t "_s, true},
        {u"MAPPING"_s, true},
        {u"arrows   mechanism"_s, true},
        {u"Mechanism    ARROWS"_s, true},
        {u"research causal"_s, true},
        {u"mapping governance"_s, false},
        {u"chain\nboxes"_s, true},
        {u"mapping research"_s, true},
        // The joined text has a space between fields, never a field's end glued to the next.
        {u"arrows.research"_s, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.query.toStdString());
        EXPECT_EQ(MobileCatalogue::matches(mapping, test.query), test.matches);
    }
}

TEST(MobileCatalogue, SkillsCompareTheCategoryExactly)
{
    MobileCatalogueItem lower = item(u"a"_s, u"s"_s);
    lower.category = u"skill"_s;
    MobileCatalogueItem spaced = item(u"b"_s, u"s"_s);
    spaced.category = u"Skill "_s;
    MobileCatalogueItem book = item(u"c"_s, u"s"_s);
    book.category = u"Book"_s;
    const MobileCatalogueItem first = item(u"d"_s, u"s"_s);
    const MobileCatalogueItem second = item(u"e"_s, u"s"_s);

    EXPECT_TRUE(MobileCatalogue::skillsOf({lower, spaced, book}).isEmpty());
    EXPECT_EQ(MobileCatalogue::skillsOf({first, lower, book, second}), (QList<MobileCatalogueItem> {first, second}));
}

// What the application ships: every language's catalogue loads, with skills in two or
// three sections whose addresses are skill links, dated updates across two months, one
// item without section or date, and a book with a cover.
TEST(MobileCatalogue, ShippedCatalogueLoadsInEveryLanguage)
{
    ASSERT_FALSE(Bundle::resourceDirectory().isEmpty());
    for (const Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        const QList<MobileCatalogueItem> &items = MobileCatalogue::items(language);
        EXPECT_GE(items.size(), 8);
        EXPECT_LE(items.size(), 12);

        QSet<QString> sections;
        QSet<QString> months;
        int plain = 0;
        int books = 0;
        bool mechanism = false;
        const QString skillsPrefix
            = u"https://"_s + Url(items.front().url).writtenHost() + u'/' + raw(language) + u"/skills/"_s;
        for (const MobileCatalogueItem &listed : items) {
            SCOPED_TRACE(listed.url.toStdString());
            if (!listed.section && !listed.date)
                ++plain;
            if (listed.cover) {
                EXPECT_TRUE(MobileCatalogue::image(*listed.cover).has_value());
            }
            if (listed.category == u"Book"_s) {
                ++books;
                EXPECT_TRUE(listed.url.contains(u"/books/"_s));
                EXPECT_TRUE(listed.cover.has_value());
                continue;
            }
            ASSERT_EQ(listed.category, u"Skill"_s);
            ASSERT_TRUE(listed.url.startsWith(skillsPrefix));
            if (listed.url.contains(u"/skills/updates/"_s)) {
                ASSERT_TRUE(listed.date.has_value());
                months.insert(listed.date->left(7));
                continue;
            }
            EXPECT_TRUE(SkillLink::from(Url(listed.url)).has_value());
            if (listed.section)
                sections.insert(*listed.section);
            mechanism = mechanism || listed.url.endsWith(u"/drawio-mechanism-mapping/"_s);
        }
        EXPECT_GE(sections.size(), 2);
        EXPECT_LE(sections.size(), 3);
        EXPECT_EQ(months.size(), 2);
        EXPECT_EQ(plain, 2); // the plain skill and the book
        EXPECT_EQ(books, 1);
        EXPECT_TRUE(mechanism);
        EXPECT_EQ(MobileCatalogue::skills(language).size(), items.size() - books);
    }
}

} // namespace
} // namespace nvl
