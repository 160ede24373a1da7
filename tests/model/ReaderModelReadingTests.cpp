#include "model/ReaderModelFixture.h"

#include <QtGlobal>
#include <cmath>
#include <limits>

namespace nvl::modeltest {

namespace {

const QString blogReadingKey = u"en:blog:fixture-blog"_s;

std::optional<ReadingAnchor> anchor(const QString &id, double offset)
{
    return ReadingAnchor {id, offset};
}

class ReaderModelReadingTest : public ReaderModelTest
{
protected:
    // The model in English with the blog entry with public headings open.
    ReaderModel &startWithBlog(ReadingState state = englishState())
    {
        state.recent = {key(Language::en, fixtureBlog)};
        writeState(state);
        ReaderModel &model = start();
        EXPECT_EQ(model.active()->key, key(Language::en, fixtureBlog));
        return model;
    }
};

struct MoveCase
{
    const char *name;
    std::optional<ReadingAnchor> first; // recorded at 0.5
    std::optional<ReadingAnchor> second;
    double fraction;
    bool written;
};

TEST_F(ReaderModelReadingTest, SmallMovesAreNotWritten)
{
    const MoveCase cases[] = {
        {"same heading, 7.9 points and 0.0039", anchor(u"a"_s, 100), anchor(u"a"_s, 107.9), 0.5039, false},
        {"same heading, 7.9 points back", anchor(u"a"_s, 100), anchor(u"a"_s, 92.1), 0.4961, false},
        {"same heading, 8 points", anchor(u"a"_s, 100), anchor(u"a"_s, 108), 0.5039, true},
        {"same heading, fraction 0.004", anchor(u"a"_s, 100), anchor(u"a"_s, 107.9), 0.504, true},
        {"another heading", anchor(u"a"_s, 100), anchor(u"b"_s, 100), 0.5, true},
        {"anchor given up", anchor(u"a"_s, 100), std::nullopt, 0.5, true},
        {"anchor on a heading that is not public", anchor(u"a"_s, 100), anchor(u"c"_s, 100), 0.5, true},
        {"anchor gained", std::nullopt, anchor(u"a"_s, 0), 0.5, true},
        {"no anchors, 0.0039", std::nullopt, std::nullopt, 0.5039, false},
        {"no anchors, 0.004", std::nullopt, std::nullopt, 0.504, true},
    };
    for (const MoveCase &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        ReaderModel &model = startWithBlog();
        const RecordKey blog = key(Language::en, fixtureBlog);
        model.recordProgress(0.5, item.first, std::nullopt, blog);
        ASSERT_EQ(model.preferences().progress.value(blogReadingKey), 0.5);
        m_clock.advance(std::chrono::seconds(1)); // the first position is saved

        const ReadingState before = model.preferences();
        model.recordProgress(item.fraction, item.second, std::nullopt, blog);
        if (!item.written) {
            EXPECT_EQ(model.preferences(), before);
            EXPECT_EQ(model.progress(), 0.5);
            EXPECT_EQ(m_clock.pendingTimers(), 0) << "a skipped move schedules no save";
            continue;
        }
        EXPECT_EQ(model.progress(), item.fraction);
        EXPECT_EQ(model.preferences().progress.value(blogReadingKey), item.fraction);
        ASSERT_TRUE(model.preferences().readingAnchors);
        const bool publicAnchor = item.second && item.second->id != u"c"_s;
        if (publicAnchor)
            EXPECT_EQ(model.preferences().readingAnchors->value(blogReadingKey), *item.second);
        else
            EXPECT_FALSE(model.preferences().readingAnchors->contains(blogReadingKey))
                << "no valid anchor removes the stored one";
        EXPECT_EQ(m_clock.pendingTimers(), 1);
    }
}

TEST_F(ReaderModelReadingTest, FractionsOutsideZeroToOneAreIgnored)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const std::pair<double, bool> cases[]
        = {{0.0, true}, {1.0, true}, {1.0001, false}, {-0.0001, false}, {infinity, false}, {nan, false}};
    for (const auto &[fraction, recorded] : cases) {
        SCOPED_TRACE(fraction);
        m_model.reset();
        ReaderModel &model = startWithBlog();
        model.recordProgress(0.3, std::nullopt, std::nullopt, key(Language::en, fixtureBlog));
        const ReadingState before = model.preferences();

        model.recordProgress(fraction, std::nullopt, u"b"_s, key(Language::en, fixtureBlog));
        if (recorded) {
            EXPECT_EQ(model.progress(), fraction);
            EXPECT_EQ(model.currentSection(), u"b"_s);
        } else {
            EXPECT_EQ(model.preferences(), before);
            EXPECT_EQ(model.progress(), 0.3);
            EXPECT_EQ(model.currentSection(), std::nullopt) << "an ignored report leaves the section too";
        }
    }
}

TEST_F(ReaderModelReadingTest, ReportsForAnotherEntryAreIgnored)
{
    ReaderModel &model = startWithBlog();
    const ReadingState before = model.preferences();
    model.recordProgress(0.7, std::nullopt, u"a"_s, key(Language::zh, fixtureBlog));
    EXPECT_EQ(model.preferences(), before);
    EXPECT_EQ(model.currentSection(), std::nullopt);
    EXPECT_EQ(m_clock.pendingTimers(), 0);
}

TEST_F(ReaderModelReadingTest, ASmallMoveStillUpdatesTheSection)
{
    ReaderModel &model = startWithBlog();
    model.recordProgress(0.5, std::nullopt, std::nullopt, key(Language::en, fixtureBlog));
    model.recordProgress(0.501, std::nullopt, u"a"_s, key(Language::en, fixtureBlog));
    EXPECT_EQ(model.currentSection(), u"a"_s);
    EXPECT_EQ(model.progress(), 0.5);
}

// The entry at /blog/borrowed/ is English, read in Chinese under the content id
// "blog:borrowed": reading key "zh:blog:borrowed", legacy key "zh:/blog/borrowed/",
// entry key "en:/blog/borrowed/".
TEST_F(ReaderModelReadingTest, PositionsAreFoundUnderTheReadingLegacyAndEntryKeys)
{
    const QString reading = u"zh:blog:borrowed"_s;
    const QString legacy = u"zh:/blog/borrowed/"_s;
    const QString own = u"en:/blog/borrowed/"_s;
    struct Case
    {
        const char *name;
        QHash<QString, double> progress;
        std::optional<QHash<QString, ReadingAnchor>> anchors;
        double restored;
        std::optional<ReadingAnchor> anchor;
    };
    const Case cases[] = {
        {"legacy records", {{legacy, 0.3}, {own, 0.9}}, QHash<QString, ReadingAnchor> {{legacy, {u"a"_s, 5}}}, 0.3,
            anchor(u"a"_s, 5)},
        {"reading key wins", {{reading, 0.6}, {legacy, 0.3}}, std::nullopt, 0.6, std::nullopt},
        {"a fraction under the reading key hides a legacy anchor", {{reading, 0.6}},
            QHash<QString, ReadingAnchor> {{legacy, {u"a"_s, 5}}}, 0.6, std::nullopt},
        {"entry key last", {{own, 0.7}}, QHash<QString, ReadingAnchor> {{own, {u"a"_s, 5}}}, 0.7, std::nullopt},
        {"anchor under the reading key", {}, QHash<QString, ReadingAnchor> {{reading, {u"a"_s, 12}}}, 0,
            anchor(u"a"_s, 12)},
        {"above one", {{reading, 1.5}}, std::nullopt, 1, std::nullopt},
        {"below zero", {{reading, -2}}, std::nullopt, 0, std::nullopt},
        {"negative offset", {}, QHash<QString, ReadingAnchor> {{reading, {u"a"_s, -1}}}, 0, std::nullopt},
        {"unknown heading", {}, QHash<QString, ReadingAnchor> {{reading, {u"zz"_s, 5}}}, 0, std::nullopt},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        ReadingState state = englishState();
        state.progress = item.progress;
        state.readingAnchors = item.anchors;
        writeState(state);
        ReaderModel &model = start();
        model.select(entry(Language::en, borrowed), false);

        EXPECT_EQ(model.readingKey(*model.active()), reading);
        EXPECT_EQ(model.legacyReadingKey(*model.active()), legacy);
        EXPECT_EQ(model.progress(), item.restored);
        EXPECT_EQ(model.initialProgress(), item.restored);
        EXPECT_EQ(model.initialAnchor(), item.anchor);
    }
}

TEST_F(ReaderModelReadingTest, PositionsAreRecordedUnderTheReadingKey)
{
    ReadingState state = englishState();
    state.progress = {{u"zh:/blog/borrowed/"_s, 0.3}};
    writeState(state);
    ReaderModel &model = start();
    model.select(entry(Language::en, borrowed), false);
    model.recordProgress(0.4, anchor(u"a"_s, 10), u"a"_s, key(Language::en, borrowed));

    EXPECT_EQ(model.preferences().progress.value(u"zh:blog:borrowed"_s), 0.4);
    EXPECT_EQ(model.preferences().progress.value(u"zh:/blog/borrowed/"_s), 0.3) << "the legacy record stays";
    ASSERT_TRUE(model.preferences().readingAnchors);
    EXPECT_EQ(model.preferences().readingAnchors->value(u"zh:blog:borrowed"_s), ReadingAnchor({u"a"_s, 10}));
}

TEST_F(ReaderModelReadingTest, TenChangesWithinTheDelayAreWrittenOnce)
{
    ReaderModel &model = startWithBlog();
    QFile::remove(statePath());
    for (int change = 0; change < 10; ++change) {
        model.adjustSize(1);
        m_clock.advance(std::chrono::milliseconds(40));
    }
    EXPECT_EQ(m_clock.pendingTimers(), 1);
    m_clock.advance(ReaderModel::saveDelay - std::chrono::milliseconds(41));
    EXPECT_FALSE(QFile::exists(statePath())) << "written before 0.45 s had passed since the last change";
    m_clock.advance(std::chrono::milliseconds(1));
    const std::optional<ReadingState> saved = savedState();
    ASSERT_TRUE(saved) << "not written 0.45 s after the last change";
    EXPECT_EQ(saved->size, 28);

    QFile::remove(statePath());
    m_clock.advance(std::chrono::seconds(10));
    EXPECT_FALSE(QFile::exists(statePath())) << "written a second time";
}

TEST_F(ReaderModelReadingTest, AFailedSaveIsLoggedAndKeepsTheState)
{
    ReaderModel &model = startWithBlog();
    // A file where the support folder should be: neither the folder nor the state can be made.
    ASSERT_TRUE(QDir(supportFolder()).removeRecursively());
    QFile blocker(supportFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
              if (type == QtWarningMsg)
                  messages.append(message);
          });
    model.adjustSize(1);
    m_clock.advance(ReaderModel::saveDelay);
    qInstallMessageHandler(previous);

    ASSERT_EQ(messages.size(), 1) << messages.join(u" | "_s).toStdString();
    EXPECT_TRUE(messages.first().startsWith(u"Reading state could not be saved: "_s)) << messages.first().toStdString();
    EXPECT_GT(messages.first().size(), QStringLiteral("Reading state could not be saved: ").size())
        << "the error's description is missing";
    EXPECT_EQ(model.preferences().size, 19);
}

TEST_F(ReaderModelReadingTest, VisitsMoveTheEntryToTheFrontOfAtMost150RecentKeys)
{
    ReadingState state = englishState();
    for (int index = 0; index < 150; ++index)
        state.recent.append(key(Language::en, u"/journal/old-%1/"_s.arg(index)));
    state.recent[7] = key(Language::en, fixtureBlog);
    writeState(state);
    ReaderModel &model = start();

    const Entry light = entry(Language::en, firstLight);
    model.select(light, true);
    ASSERT_EQ(model.preferences().recent.size(), 150);
    EXPECT_EQ(model.preferences().recent.first(), light.key);
    EXPECT_EQ(model.preferences().recent.last(), state.recent.at(148)) << "the oldest key is dropped";
    ASSERT_TRUE(model.preferences().visitedAt);
    EXPECT_EQ(model.preferences().visitedAt->value(light.key.id()), m_clock.now());
    EXPECT_EQ(m_clock.pendingTimers(), 1);

    model.select(entry(Language::en, fixtureBlog), true);
    const QList<RecordKey> &recent = model.preferences().recent;
    EXPECT_EQ(recent.size(), 150);
    EXPECT_EQ(recent.at(0), key(Language::en, fixtureBlog));
    EXPECT_EQ(recent.at(1), light.key);
    EXPECT_EQ(recent.count(key(Language::en, fixtureBlog)), 1) << "a reopened entry is not listed twice";
}

TEST_F(ReaderModelReadingTest, AVisitRelistsTheRecentShelf)
{
    ReaderModel &model = start();
    model.setLanguage(Language::en);
    finishListing();
    model.setShelf(Shelf::recent);
    finishListing();
    EXPECT_TRUE(model.entries().isEmpty());
    model.select(entry(Language::en, firstLight), true);
    finishListing();
    EXPECT_EQ(titles(model.entries()), QStringList {u"First light"_s});
}

TEST_F(ReaderModelReadingTest, ToggleSavedAddsAtTheFrontAndRemoves)
{
    ReadingState state = englishState();
    state.saved = {key(Language::en, firstLight), key(Language::en, slowCraft)};
    writeState(state);
    ReaderModel &model = start();
    model.select(std::nullopt, false);

    model.toggleSaved();
    EXPECT_EQ(model.preferences(), state) << "no entry open: nothing to save";
    EXPECT_EQ(m_clock.pendingTimers(), 0);

    model.select(entry(Language::en, fixtureBlog), false);
    model.toggleSaved();
    EXPECT_TRUE(model.isSaved());
    EXPECT_EQ(model.preferences().saved,
        (QList<RecordKey> {
            key(Language::en, fixtureBlog), key(Language::en, firstLight), key(Language::en, slowCraft)}));
    EXPECT_EQ(m_clock.pendingTimers(), 1);
    model.toggleSaved();
    EXPECT_FALSE(model.isSaved());
    EXPECT_EQ(model.preferences().saved, state.saved);

    model.toggleSaved(entry(Language::en, slowCraft)); // not the open entry
    model.toggleSaved(entry(Language::en, slowCraft));
    EXPECT_EQ(
        model.preferences().saved, (QList<RecordKey> {key(Language::en, slowCraft), key(Language::en, firstLight)}))
        << "a key added again comes first";
}

TEST_F(ReaderModelReadingTest, TheSavedShelfIsRelistedWhenTheListChanges)
{
    writeState(englishState());
    ReaderModel &model = start();
    model.setShelf(Shelf::saved);
    finishListing();
    EXPECT_TRUE(model.entries().isEmpty());
    model.toggleSaved(entry(Language::en, slowCraft));
    finishListing();
    EXPECT_EQ(titles(model.entries()), QStringList {u"Slow craft"_s});
}

TEST_F(ReaderModelReadingTest, RemoveRecentDropsTheKeyAndTheVisitTime)
{
    ReadingState state = englishState();
    state.recent = {key(Language::en, fixtureBlog), key(Language::en, firstLight)};
    state.visitedAt = QHash<QString, QDateTime> {{u"en:/books/slow-craft/"_s, m_clock.now()}};
    state.progress = {{u"en:/journal/first-light/"_s, 0.25}};
    writeState(state);
    ReaderModel &model = start();

    model.removeRecent(entry(Language::en, slowCraft)); // not in the list
    EXPECT_EQ(model.preferences().recent, state.recent);
    EXPECT_TRUE(model.preferences().visitedAt->isEmpty());
    EXPECT_EQ(m_clock.pendingTimers(), 1) << "a save is scheduled all the same";

    model.removeRecent(entry(Language::en, firstLight));
    EXPECT_EQ(model.preferences().recent, QList<RecordKey> {key(Language::en, fixtureBlog)});
    EXPECT_EQ(model.preferences().progress, state.progress) << "reading progress stays";
}

TEST_F(ReaderModelReadingTest, TextSizeStaysBetween15And28)
{
    struct Case
    {
        double size;
        double step;
        double expected;
    };
    const Case cases[]
        = {{18, 1, 19}, {28, 1, 28}, {15, -1, 15}, {27.5, 1, 28}, {18, std::numeric_limits<double>::quiet_NaN(), 15}};
    for (const Case &item : cases) {
        SCOPED_TRACE(::testing::Message() << item.size << " + " << item.step);
        m_model.reset();
        ReadingState state = englishState();
        state.size = item.size;
        writeState(state);
        ReaderModel &model = start();
        model.adjustSize(item.step);
        EXPECT_EQ(model.preferences().size, item.expected);
        EXPECT_EQ(m_clock.pendingTimers(), 1) << "even an unchanged size is saved";
        model.resetSize();
        EXPECT_EQ(model.preferences().size, 18);
    }
}

TEST_F(ReaderModelReadingTest, QuietReadingKeepsTheFirstWidth)
{
    ReaderModel &model = startWithBlog();
    const RecordKey blog = key(Language::en, fixtureBlog);
    model.updateReadingControls(true, 600, blog);
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt) << "ignored while the reader is hidden";

    model.setReaderIsVisible(true);
    model.updateReadingControls(true, 0, blog);
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt) << "a width of 0 does nothing";
    model.updateReadingControls(true, 600, key(Language::zh, fixtureBlog));
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt) << "another entry's report does nothing";
    model.updateReadingControls(true, 600, blog);
    model.updateReadingControls(true, 700, blog);
    EXPECT_EQ(model.quietReadingWidth(), 600.0);
    model.updateReadingControls(false, 700, blog);
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt);
    model.updateReadingControls(true, 650, blog);
    model.revealReadingControls();
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt);
    model.updateReadingControls(true, 650, blog);
    model.select(entry(Language::en, firstLight), false);
    EXPECT_EQ(model.quietReadingWidth(), std::nullopt) << "opening another entry shows the controls";
}

} // namespace

} // namespace nvl::modeltest
