#include "model/ReaderModelFixture.h"

#include <QMetaObject>
#include <limits>

namespace nvl::modeltest {

namespace {

struct BuildCase
{
    const char *name;
    QString text;
    qint64 build;
};

TEST(ReaderModelBundle, ReadsTheBuildNumberAsASignedDecimal)
{
    const BuildCase cases[] = {
        {"absent", QString(), 0},
        {"plain", u"42"_s, 42},
        {"plus sign", u"+42"_s, 42},
        {"minus sign", u"-7"_s, -7},
        {"trailing letter", u"12a"_s, 0},
        {"leading space", u" 42"_s, 0},
        {"sign alone", u"+"_s, 0},
        {"hexadecimal", u"0x10"_s, 0},
        {"other digits", u"\u0664\u0662"_s, 0},
        {"largest", u"9223372036854775807"_s, std::numeric_limits<qint64>::max()},
        {"out of range", u"9223372036854775808"_s, 0},
    };
    for (const BuildCase &item : cases) {
        SCOPED_TRACE(item.name);
        BundleInfo bundle;
        bundle.build = item.text;
        EXPECT_EQ(ReaderModel::buildOf(bundle), item.build);
    }
}

TEST(ReaderModelBundle, VersionAndChannel)
{
    BundleInfo bundle;
    EXPECT_EQ(ReaderModel::versionOf(bundle), u"—"_s) << "a missing version shows one em dash";
    bundle.version = u"2.0.1"_s;
    EXPECT_EQ(ReaderModel::versionOf(bundle), u"2.0.1"_s);

    const std::pair<QString, bool> channels[]
        = {{u"preview"_s, true}, {u"Preview"_s, false}, {u"direct"_s, false}, {QString(), false}};
    for (const auto &[channel, preview] : channels) {
        SCOPED_TRACE(channel.toStdString());
        bundle.distributionChannel = channel;
        EXPECT_EQ(ReaderModel::isPreviewBuild(bundle), preview);
    }
}

TEST_F(ReaderModelTest, FirstStartOpensTheFirstJournalEntryWithoutAVisit)
{
    ReaderModel &model = start();

    EXPECT_EQ(model.version(), u"1.2.3"_s);
    EXPECT_EQ(model.build(), 42);
    EXPECT_FALSE(model.previewBuild());
    EXPECT_FALSE(model.loadError());
    ASSERT_TRUE(model.database());
    EXPECT_EQ(model.selectedShelf(), Shelf::all);
    EXPECT_EQ(model.status(), "checkIdle"_copy);
    EXPECT_EQ(model.preferences(), ReadingState()) << "no reading state on disk gives a fresh one";

    const QList<Entry> all = model.database()->browse(model.language(), Shelf::all, QString(), std::nullopt, true);
    EXPECT_EQ(titles(model.entries()), titles(all)) << "the all shelf of the default language is listed";
    const QList<Entry> journal
        = model.database()->browse(model.language(), Shelf::journal, QString(), std::nullopt, false);
    ASSERT_FALSE(journal.isEmpty());
    ASSERT_TRUE(model.active());
    EXPECT_EQ(model.active()->key, journal.first().key);
    EXPECT_TRUE(model.article());

    EXPECT_TRUE(model.preferences().recent.isEmpty()) << "resuming is no visit";
    EXPECT_FALSE(model.preferences().visitedAt);
    EXPECT_EQ(m_clock.pendingTimers(), 0) << "nothing is scheduled to be saved";
    m_clock.advance(std::chrono::seconds(5));
    EXPECT_FALSE(QFile::exists(statePath())) << "the first start writes no reading state";
}

TEST_F(ReaderModelTest, ALibraryThatDoesNotOpenGivesTheLoadError)
{
    struct Case
    {
        const char *name;
        QByteArray bytes; // written as the seed; empty: no seed file at all
    };
    const Case cases[] = {{"not a package", QByteArray(8192, 'x')}, {"no seed", QByteArray()}};
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        const QString path = QDir(m_dir.path()).filePath(u"Broken-"_s + QString::fromLatin1(item.name) + u".sqlite"_s);
        if (!item.bytes.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(item.bytes);
        }
        m_seed = QUrl::fromLocalFile(path);
        writeState(englishState());

        ReaderModel &model = start();
        EXPECT_TRUE(model.loadError());
        EXPECT_FALSE(model.database());
        EXPECT_TRUE(model.entries().isEmpty());
        EXPECT_TRUE(model.categories().isEmpty());
        EXPECT_FALSE(model.active());

        model.setShelf(Shelf::journal);
        EXPECT_TRUE(model.entries().isEmpty());
        EXPECT_TRUE(model.categories().isEmpty());
        for (const Shelf shelf : allShelves)
            EXPECT_EQ(model.itemCount(shelf), std::nullopt) << raw(shelf).toStdString();
        Entry light;
        light.key = key(Language::en, firstLight);
        model.select(light, true);
        EXPECT_TRUE(model.active()) << "without a library an entry opens without an article";
        EXPECT_FALSE(model.article());
    }
}

TEST_F(ReaderModelTest, ResumesTheMostRecentEntryOrTheFirstJournalEntry)
{
    struct Case
    {
        const char *name;
        RecordKey recent;
        RecordKey opened;
    };
    const Case cases[] = {
        {"recent entry in the reading language", key(Language::en, fixtureBlog), key(Language::en, fixtureBlog)},
        {"recent entry in another language", key(Language::zh, u"/journal/fixture-journal/"_s),
            key(Language::en, firstLight)},
        {"recent chapter in another language", key(Language::zh, chapterPath(u"two"_s)),
            key(Language::zh, chapterPath(u"two"_s))},
        {"recent entry no longer in the library", key(Language::en, u"/journal/gone/"_s),
            key(Language::en, firstLight)},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        m_model.reset();
        ReadingState state = englishState();
        state.recent = {item.recent, key(Language::en, u"/papers/fixture-papers/"_s)};
        writeState(state);

        ReaderModel &model = start();
        ASSERT_TRUE(model.active());
        EXPECT_EQ(model.active()->key, item.opened);
        EXPECT_EQ(model.preferences(), state) << "resuming changes no reading state";
        EXPECT_EQ(m_clock.pendingTimers(), 0);
    }
}

TEST_F(ReaderModelTest, ObserversHearOfEveryAssignmentBeforeAndAfterIt)
{
    ReaderModel &model = start();
    QStringList heard;
    QObject::connect(&model, &ReaderModel::willChange, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::readingFocused)
            heard.append(u"will "_s + (model.readingFocused() ? u"true"_s : u"false"_s));
    });
    QObject::connect(&model, &ReaderModel::changed, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::readingFocused)
            heard.append(u"did "_s + (model.readingFocused() ? u"true"_s : u"false"_s));
    });

    model.setReadingFocused(true);
    model.setReadingFocused(true);
    EXPECT_EQ(heard, (QStringList {u"will false"_s, u"did true"_s, u"will true"_s, u"did true"_s}))
        << "an equal value is an assignment too";
}

TEST_F(ReaderModelTest, AssigningTheCurrentQueryDoesNotRelist)
{
    ReaderModel &model = start();
    int listings = 0;
    QObject::connect(&model, &ReaderModel::changed, [&](ReaderModel::Field field) {
        if (field == ReaderModel::Field::entries)
            ++listings;
    });
    model.setQuery(QString());
    EXPECT_EQ(listings, 0);
    model.setQuery(u"   "_s);
    EXPECT_EQ(m_clock.pendingTimers(), 0) << "a text that trims to nothing lists without the delay";
    finishListing();
    EXPECT_EQ(listings, 1) << "a different text re-lists";
    EXPECT_FALSE(model.searching());
}

TEST_F(ReaderModelTest, StartingRemovesInterruptedSavesFromEveryFolderOfTheSupportFolder)
{
    writeState(englishState());
    // Temporary files that saves of an earlier run, killed midway, left in the support
    // folder and in folders this run may never write to.
    const QDir support(supportFolder());
    ASSERT_TRUE(support.mkpath(u"ReaderFiles"_s));
    ASSERT_TRUE(support.mkpath(u"Skills/0123abcd"_s));
    const QStringList leftovers {u".ReadingState.json.Ab12Cd"_s, u"ReaderFiles/."_s + digestOf('a') + u".x9Y8z7"_s,
        u"Skills/0123abcd/.page.html.Qw12Er"_s};
    const QStringList kept {u"ReaderFiles/"_s + digestOf('b'), u"Skills/0123abcd/page.html"_s, u".notes.bak"_s};
    for (const QString &name : leftovers + kept) {
        QFile file(support.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write("partial");
    }

    start();

    for (const QString &name : leftovers)
        EXPECT_FALSE(QFile::exists(support.filePath(name))) << name.toStdString();
    for (const QString &name : kept)
        EXPECT_TRUE(QFile::exists(support.filePath(name))) << name.toStdString();
}

TEST_F(ReaderModelTest, PendingStateIsWrittenWhenTheApplicationQuits)
{
    writeState(englishState());
    ReaderModel &model = start();
    QFile::remove(statePath());
    model.adjustSize(1);
    ASSERT_FALSE(QFile::exists(statePath()));

    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    const std::optional<ReadingState> saved = savedState();
    ASSERT_TRUE(saved) << "no reading state written on quit";
    EXPECT_EQ(saved->size, 19);
}

} // namespace

} // namespace nvl::modeltest
