/*
 * Checks what following a link does to the reader model: it may set an image or web preview as the
 * destination, hand the address to the desktop, jump to a heading, or open another entry and
 * remember the one left. The fixture saves a cached web edition with one figure, starts the model
 * and opens that article; FollowTable then gathers the effects of a link in one Followed value and
 * compares it as a whole. The later tests walk the link history: its limit, entries that have
 * vanished, and which openings end the way back.
 */
#include "library/ReaderBytes.h"
#include "model/ReaderModelFixture.h"
#include "support/ReaderCacheFixtures.h"
#include "website/ReaderPilotCache.h"

#include <QUuid>
#include <functional>
#include <sqlite3.h>

namespace nvl {

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the namespace
// of ReaderDestination to be used in failure messages.
inline void PrintTo(const ReaderDestination &destination, std::ostream *out)
{
    *out << destination.id().toStdString();
    // An image's id contains a snapshot id made anew for each opening, so title and MIME type are
    // what identify it in a message. For other kinds get_if gives null and the id stands alone.
    if (const auto *image = std::get_if<ReaderDestination::Image>(&destination.value))
        *out << " \"" << image->snapshot.title.toStdString() << "\" " << image->snapshot.mime.toStdString();
}

} // namespace nvl

namespace nvl::modeltest {

namespace {

// The two previews differ in format, which decides whether a listed figure opens as an image or as
// its viewer page, and in digest, so a link to one does not match a cache holding the other.
const QByteArray jpegPreview = cachetest::jpeg(40, 30, 3);
const QByteArray pngPreview = cachetest::png(40, 30, 4);

Url site(const QString &path)
{
    return cachetest::siteURL(path);
}

// What following a link changed, in the words of the table.
struct Followed
{
    std::optional<ReaderDestination> destination;
    QList<Url> opened; // handed to the desktop
    std::optional<QString> jump;
    QString activePath;
    QList<RecordKey> history;

    // Comparing each member makes a row fail on a side effect it does not list, such as a jump set
    // together with a web preview.
    bool operator==(const Followed &) const = default;
    friend void PrintTo(const Followed &followed, std::ostream *out)
    {
        *out << "destination ";
        if (followed.destination)
            PrintTo(*followed.destination, out);
        else
            *out << "none";
        *out << ", opened " << followed.opened.size() << ", jump " << followed.jump.value_or(u"none"_s).toStdString()
             << ", active " << followed.activePath.toStdString() << ", history " << followed.history.size();
    }
};

class ReaderModelLinksTest : public ReaderModelTest
{
protected:
    // Opens the English fixture blog entry as a web edition from the reader feed's cache,
    // with one figure whose kept preview is `preview`.
    ReaderModel &openBlogWithFigure(const QByteArray &preview)
    {
        // The resource is declared as a JPEG of 40 by 30 whatever bytes are passed. With
        // pngPreview the kept bytes therefore contradict the declared type, which is the case the
        // first row of the table needs.
        ReaderPilotEdition edition = cachetest::article(u"fixture-blog"_s,
            {ReaderResource {site(u"/reader/v1/media/p.jpg"_s), u"image/jpeg"_s, preview.size(),
                ReaderBytes::digest(preview), 40, 30}});
        // One digest ties the figure, the resource and the stored bytes together; if the figure
        // named another, a link built from the preview would not belong to it.
        edition.publication.figures[0].cachedPreview = ReaderBytes::digest(preview);
        const ReaderPilotCache cache {siteDate(testing::fixtureBuiltAt()).value(), digestOf('f'), std::nullopt, edition,
            {{ReaderBytes::digest(preview), preview}}};
        cache.save(ReaderPilotCache::folder(supportFolder()));

        writeState(englishState());
        ReaderModel &model = start();
        model.select(entry(Language::en, fixtureBlog));
        // Without this check a cache that was not accepted would go unnoticed, and the rows would
        // follow links from an article without the seeded figure.
        EXPECT_EQ(model.article()->details.revision, digestOf('f')) << "the cached edition is not shown";
        return model;
    }

    // Reads the state as follow() left it, without running the event loop, so an effect has to be
    // in place by then to count. The opener's list grows until the caller empties it.
    Followed outcome() const
    {
        return {m_model->destination(), m_opener->opened,
            m_model->jump() ? std::optional<QString>(m_model->jump()->heading) : std::nullopt,
            m_model->active() ? m_model->active()->key.path : QString(), m_model->linkedHistory()};
    }

    // Deletes the row of `key` from the open package, as a newly installed package
    // without it would be.
    void removeFromPackage(const RecordKey &key)
    {
        sqlite3 *db = nullptr;
        // Without the create flag a wrong path fails instead of leaving a new, empty database. A
        // failed ASSERT returns from this helper alone; the calling test goes on.
        ASSERT_EQ(
            sqlite3_open_v2(QFile::encodeName(m_seed.toLocalFile()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        sqlite3_stmt *statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "DELETE FROM entries WHERE locale = ?1 AND id = ?2", -1, &statement, nullptr),
            SQLITE_OK);
        const QByteArray locale = raw(key.locale).toUtf8();
        const QByteArray path = key.path.toUtf8();
        sqlite3_bind_text(statement, 1, locale.constData(), int(locale.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, path.constData(), int(path.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // A DELETE that matches no row also ends with SQLITE_DONE, so the number of changes is
        // what proves that the key was in the package.
        EXPECT_EQ(sqlite3_changes(db), 1);
        // The statement goes first, as sqlite3_close refuses with SQLITE_BUSY while a prepared
        // statement is left.
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
};

struct FollowCase
{
    const char *name;
    QByteArray preview; // of the open article's figure
    // Link and expectation are functions, so they are built when their row runs: the link just
    // before it is followed, the expectation after it.
    std::function<Url()> link;
    std::function<Followed()> expected;
};

Followed webPreview(const Url &url)
{
    return {ReaderDestination::web(url), {}, std::nullopt, fixtureBlog, {}};
}

Followed nothingChanged()
{
    return {std::nullopt, {}, std::nullopt, fixtureBlog, {}};
}

// The address names an image by the digest of its bytes. The query is appended as it stands, so it
// has to bring its own question mark.
Url imageLink(const QByteArray &image, const QString &query = {})
{
    return Url(u"nvl://image/"_s + ReaderBytes::digest(image) + query);
}

// The 1×1 PNG asset of the fixture package.
QByteArray packageAsset()
{
    return testing::fixturePackageContent().assets.first().body;
}

TEST_F(ReaderModelLinksTest, FollowTable)
{
    const QString blogPage = u"/en/blog/fixture-blog/"_s;
    const std::vector<FollowCase> cases {
        {"a figure whose kept preview is a PNG opens its viewer page", pngPreview,
            [] { return imageLink(pngPreview, u"?figure=figure-1"_s); },
            [] { return webPreview(site(u"/en/blog/figures/figure-1/"_s)); }},
        {"a figure the article does not list is shown as a plain image", jpegPreview,
            [] { return imageLink(jpegPreview, u"?figure=elsewhere&title=Desk%20lamp"_s); },
            [] {
                // The figure name matches none in the article, so the preview opens under the
                // link's own title, with %20 decoded: Desk%20lamp becomes Desk lamp.
                return Followed {ReaderDestination::image(ReaderImageSnapshot::make(
                                     ReaderBytes::digest(jpegPreview), u"Desk lamp"_s, {u"image/jpeg"_s, jpegPreview})),
                    {}, std::nullopt, fixtureBlog, {}};
            }},
        {"an image of the package without a title is titled by the interface text", jpegPreview,
            [] { return imageLink(packageAsset(), u"?source="_s + site(u"/en/blog/fixture-blog/"_s).text()); },
            [] {
                // The cache holds just jpegPreview, so these bytes are found among the package's
                // assets. The source address in the link comes back as the last argument of the
                // expected snapshot.
                return Followed {ReaderDestination::image(ReaderImageSnapshot::make(ReaderBytes::digest(packageAsset()),
                                     u"Image preview"_s, {u"image/png"_s, packageAsset()}, std::nullopt,
                                     site(u"/en/blog/fixture-blog/"_s))),
                    {}, std::nullopt, fixtureBlog, {}};
            }},
        {"an image that is neither kept nor in the package does nothing", jpegPreview,
            [] { return Url(u"nvl://image/"_s + digestOf('9') + u"?title=Gone"_s); }, [] { return nothingChanged(); }},
        {"an official Markdown file written in capitals goes to the desktop", jpegPreview,
            [] { return site(u"/en/blog/fixture-blog/notes.MD"_s); },
            [] {
                // The suffix is matched without regard to case, so .MD counts as Markdown. The
                // host matters too: the same suffix on another host, two rows further down, gives
                // a web preview.
                return Followed {
                    std::nullopt, {site(u"/en/blog/fixture-blog/notes.MD"_s)}, std::nullopt, fixtureBlog, {}};
            }},
        {"an official diagram file goes to the desktop", jpegPreview, [] { return site(u"/files/flow.drawio"_s); },
            [] {
                return Followed {std::nullopt, {site(u"/files/flow.drawio"_s)}, std::nullopt, fixtureBlog, {}};
            }},
        {"a Markdown file on another host is a web preview", jpegPreview,
            [] { return Url(u"https://elsewhere.example/en/notes.MD"_s); },
            [] { return webPreview(Url(u"https://elsewhere.example/en/notes.MD"_s)); }},
        {"a heading of the open article is jumped to", jpegPreview, [=] { return site(blogPage + u"#b"_s); },
            [] {
                return Followed {std::nullopt, {}, u"b"_s, fixtureBlog, {}};
            }},
        {"a bare # on the open article does nothing", jpegPreview, [=] { return site(blogPage + u"#"_s); },
            [] { return nothingChanged(); }},
        {"the open article without a fragment is a web preview", jpegPreview, [=] { return site(blogPage); },
            [=] { return webPreview(site(blogPage)); }},
        {"a mail link is dropped", jpegPreview, [] { return Url(u"mailto:reader@example.org"_s); },
            [] { return nothingChanged(); }},
        {"another entry opens at its heading and the one left is remembered", jpegPreview,
            [] { return site(u"/en/journal/first-light/#later"_s); },
            [] {
                return Followed {std::nullopt, {}, u"later"_s, firstLight, {key(Language::en, fixtureBlog)}};
            }},
        {"a website page that is no entry is a web preview", jpegPreview, [] { return site(u"/en/unknown/page/"_s); },
            [] { return webPreview(site(u"/en/unknown/page/"_s)); }},
    };

    for (const FollowCase &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The old model goes before cache and state are written again. The opener outlives it and
        // has to be emptied, or addresses from an earlier row would count for this one.
        m_model.reset();
        m_opener->opened.clear();
        ReaderModel &model = openBlogWithFigure(testCase.preview);

        model.follow(testCase.link());

        EXPECT_EQ(outcome(), testCase.expected());
    }
}

TEST_F(ReaderModelLinksTest, AFigureWithItsVerifiedJpegOpensWithItsPublishedOriginal)
{
    ReaderModel &model = openBlogWithFigure(jpegPreview);
    const PublishedFigure figure = model.article()->details.figures->first();
    // The figure is known here, so its alt text wins over the title in the link.
    const Url link = imageLink(jpegPreview, u"?figure=figure-1&title=Ignored"_s);

    model.follow(link);

    ASSERT_TRUE(model.destination());
    const auto *image = std::get_if<ReaderDestination::Image>(&model.destination()->value);
    ASSERT_TRUE(image);
    const ReaderImageSnapshot &snapshot = image->snapshot;
    EXPECT_FALSE(QUuid::fromString(snapshot.id).isNull()) << snapshot.id.toStdString();
    EXPECT_EQ(snapshot.title, u"figure-1 alt"_s);
    EXPECT_EQ(snapshot.mime, u"image/jpeg"_s);
    EXPECT_EQ(snapshot.preview, jpegPreview);
    EXPECT_EQ(snapshot.svg, std::nullopt);
    EXPECT_EQ(snapshot.sourceURL, figure.viewerUrl);
    EXPECT_EQ(snapshot.articleURL, site(u"/en/blog/fixture-blog/#figure-1"_s));
    EXPECT_EQ(snapshot.publishedOriginal, figure.original);
    EXPECT_EQ(snapshot.cache, model.readerFileCache());

    // Copied, because `snapshot` refers into the destination that the second follow() replaces.
    const QString firstId = snapshot.id;
    model.follow(link);
    EXPECT_NE(model.destination()->id(), u"image:"_s + firstId) << "each opening is a new sheet";
}

TEST_F(ReaderModelLinksTest, TheHistoryKeepsTheLast50EntriesLeft)
{
    writeState(englishState());
    ReaderModel &model = start();
    // Taking three entries in turn makes each link lead to an entry other than the open one; a
    // link within the open entry leaves nothing and would add nothing to the history.
    const QList<Entry> round {
        entry(Language::en, fixtureBlog), entry(Language::en, firstLight), entry(Language::en, echoPaper)};
    model.select(round.at(0));

    QList<RecordKey> left;
    // 51 links are one more than the history holds. Step 1 goes to index 1, step 2 to index 2 and
    // step 3 back to index 0.
    for (int step = 1; step <= 51; ++step) {
        left.append(model.active()->key);
        model.follow(round.at(step % 3).url);
        ASSERT_EQ(model.active()->key, round.at(step % 3).key) << "link " << step;
    }

    // Of the 51 keys left, the first falls out and 50 remain. Repeated keys are kept: the same
    // three recur throughout.
    EXPECT_EQ(model.linkedHistory(), left.mid(1)) << "the oldest key goes first";
    EXPECT_EQ(model.linkedHistory().size(), ReaderModel::linkedHistoryLimit);
}

TEST_F(ReaderModelLinksTest, GoingBackSkipsEntriesNoLongerInTheLibrary)
{
    writeState(englishState());
    ReaderModel &model = start();
    model.select(entry(Language::en, fixtureBlog));
    model.follow(entry(Language::en, firstLight).url);
    model.follow(entry(Language::en, echoPaper).url);
    ASSERT_EQ(
        model.linkedHistory(), (QList<RecordKey> {key(Language::en, fixtureBlog), key(Language::en, firstLight)}));

    // Removed after the history was built, so the history still names an entry the package has
    // lost. Going back takes that key off the end, finds no entry, and goes on to the blog entry
    // before it.
    removeFromPackage(key(Language::en, firstLight));
    model.goBackFromLink();

    EXPECT_EQ(model.active()->key, key(Language::en, fixtureBlog));
    EXPECT_EQ(model.linkedHistory(), QList<RecordKey> {}) << "going back does not remember the entry left";
    ASSERT_TRUE(model.article());
    EXPECT_EQ(model.preferences().recent.first(), key(Language::en, fixtureBlog)) << "the return counts as a visit";

    model.goBackFromLink();
    EXPECT_EQ(model.active()->key, key(Language::en, fixtureBlog)) << "an empty history goes nowhere";
}

// The way back belongs to the entries a link led through: any other opening of another
// entry ends it, reopening the entry shown keeps it.
TEST_F(ReaderModelLinksTest, OpeningAnotherEntryEndsTheWayBack)
{
    writeState(englishState());
    ReaderModel &model = start();
    const QList<RecordKey> followed {key(Language::en, fixtureBlog), key(Language::en, firstLight)};
    struct Case
    {
        const char *name;
        std::function<void()> open;
        QList<RecordKey> history;
    };
    // Each row starts from echoPaper. Going back from there reaches firstLight and leaves the blog
    // key, hence first(1); a further link appends echoPaper as the entry left.
    const std::vector<Case> cases {
        {"another entry", [&] { model.select(entry(Language::en, borrowed)); }, {}},
        {"another entry without a visit", [&] { model.select(entry(Language::en, slowCraft), false); }, {}},
        {"nothing", [&] { model.select(std::nullopt); }, {}},
        {"a search hit", [&] { model.selectSearchResult(entry(Language::en, borrowed)); }, {}},
        {"the entry shown", [&] { model.select(entry(Language::en, echoPaper)); }, followed},
        {"going back", [&] { model.goBackFromLink(); }, followed.first(1)},
        {"another link", [&] { model.follow(entry(Language::en, borrowed).url); },
            followed + QList<RecordKey> {key(Language::en, echoPaper)}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one model. None of them ends with the blog entry open, so this select is
        // itself another opening and clears the history the row before left.
        model.select(entry(Language::en, fixtureBlog));
        model.follow(entry(Language::en, firstLight).url);
        model.follow(entry(Language::en, echoPaper).url);
        ASSERT_EQ(model.linkedHistory(), followed);
        row.open();
        EXPECT_EQ(model.linkedHistory(), row.history);
    }
}

// A link that led into a book's chapter keeps its way back while the reader steps to the
// chapter before or after; a chapter further away, or the book, is another opening.
TEST_F(ReaderModelLinksTest, ChapterStepsKeepTheWayBack)
{
    ReadingState state;
    state.language = Language::zh;
    writeState(state);
    ReaderModel &model = start();
    const QList<RecordKey> followed {key(Language::zh, slowCraft)};
    struct Case
    {
        const char *name;
        QString linked; // the chapter the book's link leads to
        std::function<void()> open;
        QString opened;
        QList<RecordKey> history;
    };
    // The neighbours of two are three and one. From one, three is two steps away and counts as
    // another opening although it belongs to the same book.
    const std::vector<Case> cases {
        {"the next chapter", u"two"_s, [&] { model.select(model.nextChapter()); }, chapterPath(u"three"_s), followed},
        {"the chapter before", u"two"_s, [&] { model.select(model.previousChapter()); }, chapterPath(u"one"_s),
            followed},
        {"a chapter further on", u"one"_s, [&] { model.select(entry(Language::zh, chapterPath(u"three"_s))); },
            chapterPath(u"three"_s), {}},
        {"the book", u"two"_s, [&] { model.showBookDirectory(); }, slowCraft, {}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        model.select(entry(Language::zh, slowCraft));
        model.follow(entry(Language::zh, chapterPath(row.linked)).url);
        ASSERT_EQ(model.active()->key, key(Language::zh, chapterPath(row.linked)));
        ASSERT_EQ(model.linkedHistory(), followed);
        row.open();
        ASSERT_TRUE(model.active());
        EXPECT_EQ(model.active()->key, key(Language::zh, row.opened));
        EXPECT_EQ(model.linkedHistory(), row.history);
    }
}

TEST_F(ReaderModelLinksTest, TheWebsiteOpensInTheInterfaceLanguage)
{
    ReadingState state;
    state.language = Language::th;
    writeState(state);
    ReaderModel &model = start();
    // Opened first, so that the closing by openWebsite() can be seen.
    model.setShowSettings(true);

    model.openWebsite();

    EXPECT_FALSE(model.showSettings());
    EXPECT_EQ(model.destination(), ReaderDestination::web(Url(website().text() + u"/th/home/"_s)));
}

TEST_F(ReaderModelLinksTest, OnlyWebLinksOpenAsWebPreviews)
{
    ReaderModel &model = start();
    // The refused addresses come before the accepted one: a destination set by the last call would
    // hide whether an earlier call had set one.
    model.openLinkedWeb(Url(u"ftp://elsewhere.example/file"_s));
    EXPECT_EQ(model.destination(), std::nullopt);
    model.openLinkedWeb(Url(u"https://reader@elsewhere.example/"_s));
    EXPECT_EQ(model.destination(), std::nullopt) << "an address with user information";
    model.openLinkedWeb(Url(u"http://elsewhere.example:8080/a"_s));
    EXPECT_EQ(model.destination(), ReaderDestination::web(Url(u"http://elsewhere.example:8080/a"_s)));
}

} // namespace

} // namespace nvl::modeltest
