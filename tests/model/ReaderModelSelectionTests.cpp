#include "library/SearchSnippet.h"
#include "model/ReaderModelFixture.h"
#include "platform/Sha256.h"
#include "website/ReaderPilotCache.h"
#include "website/ReaderPilotEdition.h"

namespace nvl::modeltest {

namespace {

QDateTime packageBuiltAt()
{
    return QDateTime::fromString(testing::fixtureBuiltAt(), Qt::ISODate);
}

// A published edition of an English journal or blog entry at `path`, as the reader
// feed's cache keeps it.
ReaderPilotCache cachedEdition(const QString &path, const QDateTime &releaseDate, char revision)
{
    ReaderPilotEdition edition;
    edition.id = path.mid(1).chopped(1).replace(u'/', u':');
    edition.locale = Language::en;
    edition.readingLocale = Language::en;
    edition.url = Url(website().text() + u"/en"_s + path);
    edition.blocks
        = {{1, u"heading"_s, u"Notes"_s, std::nullopt}, {2, u"paragraph"_s, u"Edition text."_s, std::nullopt}};
    edition.publication.version = u"2"_s;
    edition.publication.sections = {{u"notes"_s, 2, u"Notes"_s, 1}};

    ReaderPilotCache cache;
    cache.releaseDate = releaseDate;
    cache.revision = digestOf(revision);
    cache.edition = edition;
    const QByteArray image = "preview image bytes";
    cache.previews.insert(Sha256::hex(image), image);
    return cache;
}

class ReaderModelSelectionTest : public ReaderModelTest
{
protected:
    ReaderModel &startInEnglish(ReadingState state = englishState())
    {
        writeState(state);
        return start();
    }
};

TEST_F(ReaderModelSelectionTest, ANewerCachedEditionIsPreferred)
{
    struct Case
    {
        const char *name;
        QString path;
        qint64 releaseOffset; // seconds after the package was built
        char revision; // the library article of first light has revision 'a'; the blog entry none
        bool cached;
    };
    const Case cases[] = {
        {"later release, other revision", firstLight, 86400, 'b', true},
        {"release at the package's build time", firstLight, 0, 'b', true},
        {"earlier release", firstLight, -1, 'b', false},
        {"same revision as the package", firstLight, 86400, 'a', false},
        {"library article without a revision", fixtureBlog, 86400, 'a', true},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        QDir(supportFolder()).removeRecursively();
        ReaderModel &model = startInEnglish();
        const ReaderPilotCache cache
            = cachedEdition(item.path, packageBuiltAt().addSecs(item.releaseOffset), item.revision);
        cache.save(model.readerFeedCache());

        const Entry opened = entry(Language::en, item.path);
        model.select(opened, false);
        ASSERT_TRUE(model.article());
        if (item.cached) {
            EXPECT_EQ(*model.article(), cache.edition.article(cache.revision));
            EXPECT_EQ(model.article()->details.revision, cache.revision);
            EXPECT_EQ(model.readerPreviews(), cache.previews);
        } else {
            EXPECT_EQ(*model.article(), model.database()->article(opened.key));
            EXPECT_TRUE(model.readerPreviews().isEmpty());
        }
        EXPECT_FALSE(model.loadError());
    }
}

TEST_F(ReaderModelSelectionTest, ChaptersKnowTheirNeighbours)
{
    struct Case
    {
        QString slug;
        std::optional<QString> previous;
        std::optional<QString> next;
    };
    const Case cases[]
        = {{u"one"_s, std::nullopt, u"two"_s}, {u"two"_s, u"one"_s, u"three"_s}, {u"three"_s, u"two"_s, std::nullopt}};
    ReaderModel &model = startInEnglish();
    const auto slugOf = [](const std::optional<Entry> &chapter) -> std::optional<QString> {
        if (!chapter)
            return std::nullopt;
        return chapter->key.path.section(u'/', -2, -2);
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.slug.toStdString());
        model.select(entry(Language::zh, chapterPath(item.slug)), false);
        EXPECT_EQ(slugOf(model.previousChapter()), item.previous);
        EXPECT_EQ(slugOf(model.nextChapter()), item.next);
        EXPECT_TRUE(model.chapters().isEmpty()) << "a chapter lists no chapters itself";
    }

    Entry stray = entry(Language::zh, chapterPath(u"two"_s));
    stray.parent = u"/books/fixture-books/"_s; // a book whose chapter list does not hold it
    model.select(stray, false);
    EXPECT_TRUE(model.article());
    EXPECT_EQ(model.previousChapter(), std::nullopt);
    EXPECT_EQ(model.nextChapter(), std::nullopt);
}

TEST_F(ReaderModelSelectionTest, ABookListsItsChaptersFallingBackToChinese)
{
    ReaderModel &model = startInEnglish();
    for (const Language language : {Language::en, Language::zh}) {
        SCOPED_TRACE(raw(language).toStdString());
        model.select(entry(language, slowCraft), false);
        EXPECT_EQ(titles(model.chapters()), (QStringList {u"One"_s, u"Two"_s, u"Three"_s}));
        EXPECT_EQ(model.previousChapter(), std::nullopt);
    }
    model.select(entry(Language::en, firstLight), false);
    EXPECT_TRUE(model.chapters().isEmpty());
}

TEST_F(ReaderModelSelectionTest, OnlyAChapterLosesAHeadingThatRepeatsItsTitle)
{
    ReaderModel &model = startInEnglish();
    model.select(entry(Language::zh, chapterPath(u"one"_s)), false);
    ASSERT_TRUE(model.article());
    EXPECT_TRUE(model.article()->headings.isEmpty());
    EXPECT_FALSE(model.article()->body.contains(u"<h2"_s)) << model.article()->body.toStdString();

    model.select(entry(Language::en, echoPaper), false);
    ASSERT_TRUE(model.article());
    EXPECT_EQ(model.article()->headings.size(), 1);
    EXPECT_TRUE(model.article()->body.startsWith(u"<h2 id=\"echo\">Echo</h2>"_s));
}

TEST_F(ReaderModelSelectionTest, OpeningResetsTheReaderAndRestoresThePosition)
{
    ReadingState state = englishState();
    state.recent = {key(Language::en, fixtureBlog)};
    ReaderModel &model = startInEnglish(state);
    const Entry blog = *model.active();
    model.setReaderIsVisible(true);
    model.recordProgress(0.5, ReadingAnchor {u"b"_s, 30}, u"b"_s, blog.key);
    model.updateReadingControls(true, 640, blog.key);
    model.openBodyFind(u"Beta"_s);
    model.setJump(HeadingJump(u"a"_s));
    m_clock.advance(std::chrono::seconds(1));

    model.select(blog, false);
    EXPECT_EQ(model.bodyFind(), BodyFind());
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt);
    EXPECT_EQ(model.jump(), std::nullopt);
    EXPECT_EQ(model.currentSection(), std::nullopt);
    EXPECT_EQ(model.progress(), 0.5) << "the stored position is restored";
    EXPECT_EQ(model.initialProgress(), 0.5);
    EXPECT_EQ(model.initialAnchor(), (ReadingAnchor {u"b"_s, 30}));
    EXPECT_EQ(model.preferences().recent, state.recent) << "not counted as a visit";
    EXPECT_EQ(m_clock.pendingTimers(), 0) << "opening without a visit saves nothing";
}

// Observers hear of each field at once: when `active` names the new entry, the article
// of the one before must already be gone, or a view would show it as the new one's body.
TEST_F(ReaderModelSelectionTest, TheNewEntryIsNeverAnnouncedWithTheArticleBefore)
{
    ReaderModel &model = startInEnglish();
    model.select(entry(Language::en, fixtureBlog), false);
    ASSERT_TRUE(model.article());
    QStringList seen;
    QObject::connect(&model, &ReaderModel::changed, &model, [&](ReaderModel::Field field) {
        if (field != ReaderModel::Field::active && field != ReaderModel::Field::article)
            return;
        const QString entryPath = model.active() ? model.active()->key.path : u"none"_s;
        const QString body = model.article() ? model.article()->body.left(20) : u"none"_s;
        seen.append(entryPath + u" with "_s + body);
    });

    model.select(entry(Language::en, firstLight), false);
    EXPECT_EQ(seen,
        (QStringList {fixtureBlog + u" with none"_s, firstLight + u" with none"_s,
            firstLight + u" with <p>Library text of f"_s}));

    // A book's article arrives with its chapters already listed.
    std::optional<qsizetype> chaptersWithArticle;
    QObject::connect(&model, &ReaderModel::changed, &model, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::article && model.article())
            chaptersWithArticle = model.chapters().size();
    });
    model.select(entry(Language::en, slowCraft), false);
    ASSERT_EQ(model.chapters().size(), 3);
    EXPECT_EQ(chaptersWithArticle, 3);
}

TEST_F(ReaderModelSelectionTest, SelectingNothingClearsTheReader)
{
    ReaderModel &model = startInEnglish();
    Entry gone;
    gone.key = key(Language::en, u"/journal/gone/"_s);
    model.select(gone, true);
    EXPECT_TRUE(model.active()) << "the entry is active without an article";
    EXPECT_FALSE(model.article());
    EXPECT_TRUE(model.loadError());
    EXPECT_TRUE(model.preferences().recent.isEmpty()) << "an unreadable entry is no visit";

    model.select(entry(Language::en, slowCraft), false);
    EXPECT_FALSE(model.loadError()) << "a successful opening clears the error";
    model.select(gone, false);
    model.select(std::nullopt, true);
    EXPECT_FALSE(model.active());
    EXPECT_FALSE(model.article());
    EXPECT_TRUE(model.chapters().isEmpty());
    EXPECT_EQ(model.progress(), 0);
    EXPECT_EQ(model.initialAnchor(), std::nullopt);
    EXPECT_TRUE(model.loadError()) << "clearing the reader leaves the error as it is";
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(ReaderModelSelectionTest, ASearchHitThatIsOpenKeepsItsPosition)
{
    ReadingState state = englishState();
    state.recent = {key(Language::en, fixtureBlog)};
    ReaderModel &model = startInEnglish(state);
    Entry hit = *model.active();
    model.recordProgress(0.5, ReadingAnchor {u"b"_s, 30}, u"b"_s, hit.key);
    hit.searchSnippet = SearchSnippet {u"… Beta …"_s, {}, u"Beta"_s};

    model.selectSearchResult(hit);
    EXPECT_EQ(model.progress(), 0.5);
    EXPECT_EQ(model.currentSection(), u"b"_s) << "the open entry was reopened";
    EXPECT_EQ(model.preferences().recent, state.recent);
    EXPECT_TRUE(model.bodyFind().isOpen);
    EXPECT_EQ(model.bodyFind().query, u"Beta"_s);
    ASSERT_TRUE(model.bodyFind().request);
    EXPECT_EQ(model.bodyFind().request->action, ArticleFindRequest::Action::first);

    Entry other = entry(Language::en, firstLight);
    other.searchSnippet = SearchSnippet {u"First light"_s, {}, u"light"_s};
    model.selectSearchResult(other);
    EXPECT_EQ(model.active()->key, other.key);
    EXPECT_EQ(model.preferences().recent.first(), other.key) << "opening a hit is a visit";
    EXPECT_EQ(model.bodyFind().query, u"light"_s);

    Entry plain = entry(Language::en, slowCraft);
    model.selectSearchResult(plain);
    EXPECT_EQ(model.active()->key, plain.key);
    EXPECT_EQ(model.bodyFind(), BodyFind()) << "a hit without an excerpt opens without find";
}

TEST_F(ReaderModelSelectionTest, TheBookDirectoryIsLookedUpInTheReadingLanguage)
{
    struct Case
    {
        Language language;
        std::optional<RecordKey> opened;
    };
    const Case cases[] = {
        {Language::en, key(Language::en, slowCraft)}, {Language::zh, key(Language::zh, slowCraft)}, {Language::ja, {}}};
    for (const Case &item : cases) {
        SCOPED_TRACE(raw(item.language).toStdString());
        m_model.reset();
        ReadingState state = englishState();
        state.language = item.language;
        state.recent = {key(Language::zh, chapterPath(u"two"_s))};
        ReaderModel &model = startInEnglish(state);
        ASSERT_TRUE(model.active()->isChapter());

        model.showBookDirectory();
        if (item.opened) {
            ASSERT_TRUE(model.active());
            EXPECT_EQ(model.active()->key, *item.opened);
            EXPECT_EQ(model.preferences().recent.first(), *item.opened) << "counted as a visit";
        } else {
            EXPECT_FALSE(model.active()) << "no book in the reading language clears the reader";
        }
    }
}

TEST_F(ReaderModelSelectionTest, TheBookDirectoryOfAnEntryThatIsNoChapterDoesNothing)
{
    ReaderModel &model = startInEnglish();
    const std::optional<Entry> before = model.active();
    ASSERT_TRUE(before);
    model.showBookDirectory();
    EXPECT_EQ(model.active(), before);
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

} // namespace

} // namespace nvl::modeltest
