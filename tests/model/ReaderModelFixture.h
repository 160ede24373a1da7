#pragma once

// The reader model over a real fixture package in a temporary support folder, a fake
// website in memory and a manual clock, with the helpers its tests share.

#include "library/LibraryDatabase.h"
#include "library/LibraryStorage.h"
#include "library/QtPrinting.h"
#include "library/ReadingState.h"
#include "library/Site.h"
#include "model/ReaderModel.h"
#include "platform/ManualClock.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/FixturePackage.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedFilePanels.h"
#include "website/ReaderCatalogClient.h"
#include "website/UpdateClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace nvl {

inline void PrintTo(const RecordKey &key, std::ostream *out)
{
    *out << key.id().toStdString();
}

} // namespace nvl

namespace nvl::modeltest {

using namespace Qt::StringLiterals;

// Paths of the records the tests add to the fixture package.
inline const QString firstLight = u"/journal/first-light/"_s; // newest journal entry (en, zh)
inline const QString fixtureBlog = u"/blog/fixture-blog/"_s; // en: reading details with a content id
inline const QString borrowed = u"/blog/borrowed/"_s; // en entry read in Chinese (content id)
inline const QString echoPaper = u"/papers/echo/"_s; // en paper whose first heading is its title
inline const QString slowCraft = u"/books/slow-craft/"_s; // a book in en and zh, chapters in zh only
inline QString chapterPath(const QString &slug)
{
    return slowCraft + u"read/"_s + slug + u'/';
}

inline RecordKey key(Language language, const QString &path)
{
    return RecordKey {language, path};
}

// 64 lower-case hex digits made of one repeated digit.
inline QString digestOf(char digit)
{
    return QString(64, QLatin1Char(digit));
}

// The fixture package with what the model tests read: a newest journal entry, an
// English blog entry with public headings and a content id, and a book whose three
// chapters exist in Chinese only, the first repeating its title as its first heading,
// and an English blog entry read in Chinese.
inline package::PackageContent modelPackageContent()
{
    package::PackageContent content = testing::fixturePackageContent();
    for (package::PackageEntry &entry : content.entries) {
        if (entry.locale == u"en"_s && entry.id == fixtureBlog) {
            entry.body = u"<h2 id=\"a\">Alpha</h2><p>One.</p><h2 id=\"b\">Beta</h2><p>Two.</p>"
                         u"<h2 id=\"c\">Gamma</h2><p>Three.</p>"_s;
            entry.headings = u"[[\"a\",\"Alpha\",2,true],[\"b\",\"Beta\",2,true],[\"c\",\"Gamma\",2,false]]"_s;
        }
    }

    package::PackageEntry light = testing::fixtureEntry(Language::en, Shelf::journal, firstLight, u"First light"_s);
    light.date = u"2026-09-20"_s;
    light.category = u"Method"_s;
    light.body = u"<p>Library text of first light.</p>"_s;
    content.entries.append(light);
    package::PackageEntry lightZh = testing::fixtureEntry(Language::zh, Shelf::journal, firstLight, u"初光"_s);
    lightZh.date = u"2026-09-20"_s;
    content.entries.append(lightZh);

    content.entries.append(testing::fixtureEntry(Language::en, Shelf::books, slowCraft, u"Slow craft"_s));
    content.entries.append(testing::fixtureEntry(Language::zh, Shelf::books, slowCraft, u"慢工"_s));
    package::PackageEntry one = testing::fixtureChapter(Language::zh, slowCraft, u"one"_s, u"One"_s, 1);
    one.body = u"<h2 id=\"one\">One</h2><p>The first chapter.</p>"_s;
    one.headings = u"[[\"one\",\"One\",2,true]]"_s;
    one.summary = u"Summary of One, about light"_s;
    content.entries.append(one);
    content.entries.append(testing::fixtureChapter(Language::zh, slowCraft, u"two"_s, u"Two"_s, 2));
    content.entries.append(testing::fixtureChapter(Language::zh, slowCraft, u"three"_s, u"Three"_s, 3));

    package::PackageEntry lent = testing::fixtureEntry(Language::en, Shelf::blog, borrowed, u"Borrowed"_s);
    lent.body = u"<h2 id=\"a\">Alpha</h2><p>Borrowed text.</p>"_s;
    lent.headings = u"[[\"a\",\"Alpha\",2,true]]"_s;
    content.entries.append(lent);
    content.readingDetails.append(
        {u"en"_s, borrowed, u"{\"readingLocale\":\"zh\",\"contentID\":\"blog:borrowed\",\"version\":\"1\"}"_s});

    // A paper whose first heading repeats its title: only chapters lose such a heading.
    package::PackageEntry echo = testing::fixtureEntry(Language::en, Shelf::papers, echoPaper, u"Echo"_s);
    echo.body = u"<h2 id=\"echo\">Echo</h2><p>Said twice.</p>"_s;
    echo.headings = u"[[\"echo\",\"Echo\",2,true]]"_s;
    content.entries.append(echo);

    content.readingDetails.append({u"en"_s, firstLight,
        u"{\"readingLocale\":\"en\",\"contentID\":\"journal:first-light\",\"version\":\"1\",\"revision\":\""_s
            + digestOf('a') + u"\"}"_s});
    testing::updateCounts(content);
    return content;
}

class ReaderModelTest : public ::testing::Test
{
protected:
    // A reading state in English, as most tests want it.
    static ReadingState englishState()
    {
        ReadingState state;
        state.language = Language::en;
        return state;
    }

    static BundleInfo bundle() { return {u"1.2.3"_s, u"42"_s, u"Norvale"_s, u"direct"_s, u"example.norvale.reader"_s}; }

    QString supportFolder() const { return QDir(m_dir.path()).filePath(u"support"_s); }
    QString statePath() const { return QDir(supportFolder()).filePath(LibraryStorage::stateName); }
    LibraryStorage storage() const { return {QUrl::fromLocalFile(supportFolder() + u'/'), m_seed}; }

    // Writes the package the model opens as its seed.
    void writeSeed(const package::PackageContent &content)
    {
        m_seed = testing::writeFixturePackage(m_dir, content, u"Seed.sqlite"_s);
    }

    // Saves `state` as the reading state the model loads.
    void writeState(const ReadingState &state) { storage().save(state); }

    // Starts the model over the seed (the model package unless a test wrote another) and
    // waits until its first listing and the entry it resumes have arrived.
    ReaderModel &start()
    {
        ReaderModel &model = startWithoutWaiting();
        finishListing();
        return model;
    }

    // Starts the model and returns at once, its first listing still on its way.
    ReaderModel &startWithoutWaiting()
    {
        if (m_seed.isEmpty())
            writeSeed(modelPackageContent());
        auto transport = std::make_shared<testing::FakeTransport>(m_site, m_dir.path());
        ReaderCatalogClient::Read feedRead = transport->readFunction();
        if (m_wrapFeedRead)
            feedRead = m_wrapFeedRead(std::move(feedRead));
        std::shared_ptr<UpdateTransport> updates = transport;
        if (m_wrapUpdates)
            updates = m_wrapUpdates(std::move(updates));
        m_model = std::make_unique<ReaderModel>(storage(), UpdateClient(updates), ReaderCatalogClient(feedRead),
            bundle(), transport, m_opener, m_clock, nullptr, m_system, m_panels);
        return *m_model;
    }

    // The state written to disk, or nothing when there is no file.
    std::optional<ReadingState> savedState() const
    {
        QFile file(statePath());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return ReadingState::fromJsonText(file.readAll());
    }

    // An entry of the open package.
    Entry entry(Language language, const QString &path) const
    {
        std::optional<Entry> found = m_model->database()->entry(key(language, path));
        EXPECT_TRUE(found) << "no entry " << key(language, path).id().toStdString();
        return found.value_or(Entry());
    }

    // Lets the debounce run out and waits until the search's result (or failure) has
    // reached the model.
    void finishSearch()
    {
        m_clock.advance(ReaderModel::searchDelay);
        waitUntil([this] { return !m_model->searching(); });
        ASSERT_FALSE(m_model->searching()) << "the search did not end";
    }

    // Waits, without moving the clock, until the listing on its way (and whatever else
    // the workers were computing for the model) has been published.
    void finishListing()
    {
        waitUntil([this] { return !m_model->listing(); });
        ASSERT_FALSE(m_model->listing()) << "the listing did not arrive";
        settleWorkers();
    }

    // Delivers the workers' results until `done` holds; the cap only ends a run whose
    // listing never arrives, and the caller then reports the failure.
    template<typename Condition> static void waitUntil(Condition done)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) {
            QThreadPool::globalInstance()->waitForDone(10);
            QCoreApplication::processEvents();
        }
    }

    // Waits until every worker has finished and its results were delivered.
    static void settleWorkers()
    {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    static QStringList titles(const QList<Entry> &entries)
    {
        QStringList titles;
        for (const Entry &entry : entries)
            titles.append(entry.title);
        return titles;
    }

    void TearDown() override
    {
        m_model.reset();
        settleWorkers();
    }

    QTemporaryDir m_dir;
    testing::FakeWebsite m_site;
    ManualClock m_clock;
    std::shared_ptr<testing::RecordingUrlOpener> m_opener = std::make_shared<testing::RecordingUrlOpener>();
    // Set before start() to put something between the reader feed client and the site.
    std::function<ReaderCatalogClient::Read(ReaderCatalogClient::Read)> m_wrapFeedRead;
    // Set before start() to put something between the update client and the site.
    std::function<std::shared_ptr<UpdateTransport>(std::shared_ptr<UpdateTransport>)> m_wrapUpdates;
    std::shared_ptr<testing::ScriptedFilePanels> m_panels = std::make_shared<testing::ScriptedFilePanels>();
    // The system offered application images must run on.
    SystemDescription m_system = SystemDescription::running();
    QUrl m_seed;
    std::unique_ptr<ReaderModel> m_model;
};

} // namespace nvl::modeltest
