#pragma once

#include "library/Article.h"
#include "library/Entry.h"
#include "library/Language.h"
#include "library/LibraryStorage.h"
#include "library/ReaderBytes.h"
#include "library/ReaderDestination.h"
#include "library/ReadingState.h"
#include "library/RecordKey.h"
#include "library/Shelf.h"
#include "library/WebsiteRelease.h"
#include "model/Copy.h"
#include "model/find/BodyFind.h"
#include "model/find/HeadingJump.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FilePanels.h"
#include "platform/Url.h"
#include "platform/UrlOpener.h"
#include "website/ApplicationRelease.h"
#include "website/LibraryOffer.h"
#include "website/ReaderCatalogClient.h"
#include "website/ReaderIdentity.h"
#include "website/ReaderPilotCache.h"
#include "website/SystemDescription.h"
#include "website/UpdateClient.h"
#include "website/UpdateTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

class LibraryDatabase;
class OfflineSkillStore;
class SkillSearchClient;

// The reader's one application-wide state object: the open library, the listing of
// the selected shelf, the open entry with its article and reading position, the
// per-user reading state, the find and preview state of the reader, and the update
// and installation state. It lives on the main thread, which makes every call and
// every assignment; every listing is computed on a worker thread, on the values
// captured when it was asked for, and published back on the main thread.
//
// Observation: every assignment of a published field, also one that stores the value
// already held, emits willChange(field) just before the value is stored and
// changed(field) just after. Views re-render on changed(); willChange() is for
// observers that need the value being replaced. There are no per-field signals.
class ReaderModel final : public QObject
{
    Q_OBJECT

public:
    // The published fields, one value per field that emits the change signals.
    enum class Field {
        // Library and listing
        database,
        entries,
        categories,
        selectedShelf,
        selectedSitePage,
        category,
        query,
        searching,
        listing,
        loadError,
        // Open entry and reading position
        preferences,
        active,
        article,
        chapters,
        previousChapter,
        nextChapter,
        progress,
        initialProgress,
        initialAnchor,
        currentSection,
        // Reader presentation
        readerIsVisible,
        readingFocused,
        quietReadingWidth,
        jump,
        bodyFind,
        destination,
        linkedHistory,
        showSettings,
        // Updates and installation
        checking,
        refreshingReader,
        installingLibrary,
        appOffer,
        libraryOffer,
        websiteOffer,
        status,
        updateAlert,
    };
    Q_ENUM(Field)

    // A catalogue of the reader feed kept in memory for one language.
    struct ReaderCatalog
    {
        WebsiteRelease release;
        ReaderCatalogClient::Snapshot catalog;
        // When it was fetched, on the clock's monotonic reading: a wall clock set back
        // must not keep a stale catalogue.
        std::chrono::milliseconds checked {0};

        bool operator==(const ReaderCatalog &) const = default;
    };

    // A listing waits this long after the last change of the search text.
    static constexpr std::chrono::milliseconds searchDelay {180};
    // The reading state is written this long after its last change.
    static constexpr std::chrono::milliseconds saveDelay {450};
    // Moves smaller than both of these leave the recorded position as it is.
    static constexpr double skipOffset = 8;
    static constexpr double skipFraction = 0.004;
    static constexpr qsizetype recentLimit = 150;
    static constexpr double minimumSize = 15;
    static constexpr double maximumSize = 28;
    // User-perceived characters kept of the find field.
    static constexpr qsizetype findQueryLimit = 160;
    // A catalogue of the reader feed is fetched again once it is this old.
    static constexpr std::chrono::seconds catalogLifetime {300};
    // Entries left by following links that going back can return to.
    static constexpr qsizetype linkedHistoryLimit = 50;

    // Starts up: reads the bundle's version data, loads the reading state, opens the
    // library (the seed, or the installed package when it is newer), starts listing the
    // `all` shelf and reopens the most recently opened entry (or, once a worker has
    // read it, the first journal entry) without counting a visit. A library that cannot
    // be opened leaves `loadError` set and the rest of the model working.
    // `skillTransport` is shared by the skill search and the offline skill store.
    // `urlOpener` hands the website's Markdown and diagram files to the desktop (without
    // one they are not opened). `clock` runs the debounces, dates the visits and ages
    // the reader feed's catalogues; it must outlive the model. Pending reading state is
    // written when the application is about to quit. `system` is the operating system
    // offered application images must run on. `filePanels` asks the user for a package
    // to import (without them nothing is imported).
    ReaderModel(LibraryStorage storage, UpdateClient updates, ReaderCatalogClient readerClient, BundleInfo bundle,
        std::shared_ptr<UpdateTransport> skillTransport, std::shared_ptr<UrlOpener> urlOpener,
        Clock &clock = Clock::system(), QObject *parent = nullptr,
        SystemDescription system = SystemDescription::running(), std::shared_ptr<FilePanels> filePanels = nullptr);
    ~ReaderModel() override;
    Q_DISABLE_COPY_MOVE(ReaderModel)

    // --- Published fields ---------------------------------------------------------

    const std::shared_ptr<const LibraryDatabase> &database() const { return m_database; }
    // Hands addresses to the desktop (mail links, downloaded files).
    const std::shared_ptr<UrlOpener> &urlOpener() const { return m_urlOpener; }
    const QList<Entry> &entries() const { return m_entries; }
    const QStringList &categories() const { return m_categories; }
    Shelf selectedShelf() const { return m_selectedShelf; }
    int selectedSitePage() const { return m_selectedSitePage; }
    const std::optional<QString> &category() const { return m_category; }
    const QString &query() const { return m_query; }
    bool searching() const { return m_searching; }
    // A listing is on its way: `entries` still shows the previous one. True from the
    // re-listing until its result (or failure) is published; `searching` tells whether
    // it is a search.
    bool listing() const { return m_listing; }
    bool loadError() const { return m_loadError; }

    const ReadingState &preferences() const { return m_preferences; }
    const std::optional<Entry> &active() const { return m_active; }
    const std::optional<Article> &article() const { return m_article; }
    const QList<Entry> &chapters() const { return m_chapters; }
    const std::optional<Entry> &previousChapter() const { return m_previousChapter; }
    const std::optional<Entry> &nextChapter() const { return m_nextChapter; }
    double progress() const { return m_progress; }
    double initialProgress() const { return m_initialProgress; }
    const std::optional<ReadingAnchor> &initialAnchor() const { return m_initialAnchor; }
    const std::optional<QString> &currentSection() const { return m_currentSection; }

    bool readerIsVisible() const { return m_readerIsVisible; }
    bool readingFocused() const { return m_readingFocused; }
    const std::optional<double> &quietReadingWidth() const { return m_quietReadingWidth; }
    const std::optional<HeadingJump> &jump() const { return m_jump; }
    const BodyFind &bodyFind() const { return m_bodyFind; }
    const std::optional<ReaderDestination> &destination() const { return m_destination; }
    const QList<RecordKey> &linkedHistory() const { return m_linkedHistory; }
    bool showSettings() const { return m_showSettings; }

    bool checking() const { return m_checking; }
    bool refreshingReader() const { return m_refreshingReader; }
    bool installingLibrary() const { return m_installingLibrary; }
    const std::optional<ApplicationRelease> &appOffer() const { return m_appOffer; }
    const std::optional<LibraryOffer> &libraryOffer() const { return m_libraryOffer; }
    const std::optional<WebsiteRelease> &websiteOffer() const { return m_websiteOffer; }
    const CopyKey &status() const { return m_status; }
    const std::optional<ApplicationRelease> &updateAlert() const { return m_updateAlert; }

    // The fields the views write directly. setQuery re-lists when the text changes;
    // setReaderIsVisible starts or cancels the published-article look-up when the
    // value changes.
    void setQuery(const QString &query);
    void setReaderIsVisible(bool visible);
    void setReadingFocused(bool focused);
    void setSelectedSitePage(int index);
    void setJump(std::optional<HeadingJump> jump);
    void setDestination(std::optional<ReaderDestination> destination);
    void setShowSettings(bool show);
    void setUpdateAlert(std::optional<ApplicationRelease> alert);

    // --- Plain values -------------------------------------------------------------

    SkillSearchClient &skillSearch() const { return *m_skillSearch; }
    OfflineSkillStore &offlineSkills() const { return *m_offlineSkills; }
    const QString &version() const { return m_version; }
    qint64 build() const { return m_build; }
    bool previewBuild() const { return m_previewBuild; }
    const QHash<QString, QByteArray> &readerPreviews() const { return m_readerPreviews; }
    const LibraryStorage &storage() const { return m_storage; }
    const UpdateClient &updates() const { return m_updates; }
    const ReaderCatalogClient &readerClient() const { return m_readerClient; }
    const SystemDescription &system() const { return m_system; }

    // --- Derived values -----------------------------------------------------------

    Language language() const { return m_preferences.language; }
    Copy copy() const { return Copy(m_preferences.language); }
    // An entry is open and saved.
    bool isSaved() const;
    // The folder of verified reader files ("ReaderFiles" in the support folder).
    QString readerFileCache() const;
    // The folder of the reader feed's edition cache ("ReaderV1" in the support folder).
    QString readerFeedCache() const;

    // The bundle's version data, read as the model reads it: the marketing version
    // ("—" when there is none), the build number (0 unless the text is a decimal
    // integer with an optional sign that fits) and the preview channel.
    static QString versionOf(const BundleInfo &bundle);
    static qint64 buildOf(const BundleInfo &bundle);
    static bool isPreviewBuild(const BundleInfo &bundle);

    // --- Listing, shelves and search ----------------------------------------------

    void setShelf(Shelf shelf);
    void setCategory(const std::optional<QString> &category);
    void setLanguage(Language language);
    // Keeps the position reached so far as the one to restore and saves at once.
    void prepareToResume();
    // The number shown beside a shelf, or nothing.
    std::optional<qint64> itemCount(Shelf shelf) const;

    // --- Selecting and opening entries --------------------------------------------

    // Opens `entry` in the reader, or clears the reader with none. Opening another entry
    // than the active one empties linkedHistory, unless it is the chapter before or after
    // the active one: link following, going back and chapter steps keep it.
    void select(std::optional<Entry> entry, bool countAsVisit = true);
    // Opens a search hit (unless it is already open) and finds its term in the article.
    void selectSearchResult(const Entry &entry);
    // Goes from the open chapter to its book in the reading language.
    void showBookDirectory();

    // --- Reading progress, saved and recent lists ---------------------------------

    // The key the open article's reading records are filed under, and the older key of
    // language and path that records may still be found under.
    QString readingKey(const Entry &entry) const;
    QString legacyReadingKey(const Entry &entry) const;
    // The stored heading anchor to restore for the open entry, when it is still valid.
    std::optional<ReadingAnchor> savedReadingAnchor(const Entry &entry) const;
    void recordProgress(double fraction, const std::optional<ReadingAnchor> &anchor,
        const std::optional<QString> &section, const RecordKey &key);
    void updateReadingControls(bool hide, double width, const RecordKey &key);
    void revealReadingControls();
    void toggleSaved();
    void toggleSaved(const Entry &entry);
    void removeRecent(const Entry &entry);
    void adjustSize(double step);
    void resetSize();
    // Schedules a write of the reading state, replacing a pending one.
    void persist();
    // Writes the reading state now; a failure is logged and changes nothing.
    void flush();

    // --- Find in article ----------------------------------------------------------

    void openBodyFind(const std::optional<QString> &term = std::nullopt);
    void setBodyFindQuery(const QString &text);
    void advanceBodyFind(bool forward);
    void receiveBodyFindResult(const ArticleFindResult &result);
    void closeBodyFind();

    // --- Published articles -------------------------------------------------------

    // Downloads every offline reader pack of the interface language into the reader
    // feed's cache and shows the cached edition of the open article when it is newer.
    // Reports through `status` ("readerPacksDone", "readerPacksFailed") and raises
    // `refreshingReader` meanwhile; does nothing while a refresh, an update check or an
    // installation runs, or without a library.
    QCoro::Task<> refreshReader();

    // --- Update checks -------------------------------------------------------------

    // Asks the website for its release and the update manifest (or, without an
    // application in the manifest, its download page) and publishes the application,
    // library and website offers and a status key, raising `updateAlert` for an
    // application offer. An automatic check (`manual` false) runs only when automatic
    // checking is on, at most every `pollInterval`, and `failedPollRetry` after a failed
    // one. Nothing starts while a check, an installation or a pack refresh runs.
    QCoro::Task<> checkUpdates(bool manual);
    // Keeps the setting; switching it on asks for an automatic check.
    void setAutoCheck(bool on);
    // Opens the release's download address with the desktop's handler, when the release
    // is valid, newer than this build and runs on this system; otherwise does nothing.
    void downloadApp(const ApplicationRelease &release);

    // The spacing of automatic checks, the wait after a failed one, and the time within
    // which an automatic check does not announce the same offer again.
    static constexpr std::chrono::seconds pollInterval {14'400};
    static constexpr std::chrono::seconds failedPollRetry {900};
    static constexpr std::chrono::seconds alertInterval {86'400};

    // --- Library installation -----------------------------------------------------

    // Downloads the library package on offer and installs it, when a check found both a
    // library offer and the website release it belongs to; otherwise does nothing.
    // Returns once the package has been downloaded and handed to a worker for
    // installation; `installingLibrary` stays up until the model has switched to it (or
    // the installation failed), and `status` tells how it ended ("libraryDone",
    // "libraryFailed"). The downloaded file is removed after the attempt.
    QCoro::Task<> installOfferedLibrary();
    // Shows the import panel for one package file and returns; a chosen file is installed
    // as installOfferedLibrary installs a download, but is never removed. Does nothing
    // while an installation or a pack refresh runs.
    void chooseLibrary();

    // --- Link following -----------------------------------------------------------

    // What a link the user activated in the reader page leads to: an image or web
    // preview, another entry (remembered for goBackFromLink), a heading of the open
    // article, a website file handed to the desktop, or nothing.
    void follow(const Url &url);
    // Shows a web link in the preview sheet.
    void openLinkedWeb(const Url &url);
    // Reopens the last entry left by following a link that is still in the library.
    void goBackFromLink();
    // Shows the website's home page in the interface language.
    void openWebsite();

Q_SIGNALS:
    void willChange(nvl::ReaderModel::Field field);
    void changed(nvl::ReaderModel::Field field);

private:
    // Every assignment of a published field goes through here.
    template<typename T, typename V> void assign(Field field, T &member, V &&value)
    {
        Q_EMIT willChange(field);
        member = std::forward<V>(value);
        Q_EMIT changed(field);
    }
    // Changes the reading state in place as one assignment of `preferences`.
    template<typename F> void modifyPreferences(F &&change)
    {
        Q_EMIT willChange(Field::preferences);
        change(m_preferences);
        Q_EMIT changed(Field::preferences);
    }

    // Start-up steps after the fields have their initial values.
    void openLibrary();
    void resumeReading();

    // Listing.
    void refresh();
    void refreshCategories();
    struct ListingQuery capturedListing() const;
    void startListing(struct ListingQuery listing, bool searched, std::stop_token stop);
    void startSearchInParts(struct ListingQuery listing, std::stop_token stop);
    void publishListing(const std::function<QList<Entry>()> &listed, bool searched);
    void cancelListing();
    void openFirstListedEntry();
    void resumeWithFirstJournalEntry();

    // Opening an entry: select() without touching linkedHistory, for link following.
    void openEntry(std::optional<Entry> entry, bool countAsVisit);
    void resetReader(const std::optional<Entry> &entry);
    // `entry` is previousChapter or nextChapter.
    bool isNeighbouringChapter(const Entry &entry) const;
    Article readArticle(const Entry &entry);
    void restorePosition(const Entry &entry);
    // False when the chapter query failed.
    bool loadChapters(const Entry &entry);
    void recordVisit(const Entry &entry);

    // Reading state.
    bool isValidAnchor(const ReadingAnchor &anchor) const;
    void toggleSavedKey(const RecordKey &key);

    // Published-article look-up of the open entry; see openPublishedArticle.
    void openPublishedArticle(const Entry &entry);
    void cancelReaderTask();
    // The task behind openPublishedArticle. Static so that it reaches the model only
    // through `model`, which it checks after every suspension.
    static QCoro::Task<> lookUpPublishedArticle(
        QPointer<ReaderModel> model, ReaderIdentity identity, QDateTime installed, Entry entry, std::stop_token stop);
    // The catalogue of `locale` kept in memory when it is still young enough and of a
    // release not older than the package built at `installed`.
    std::optional<ReaderCatalog> currentCatalog(Language locale, const QDateTime &installed) const;
    void adoptPublishedArticle(const ReaderPilotCache &cache, const Entry &entry);
    // Saves the packs and adopts the open article's cached edition; throws what failed.
    void keepOfflinePacks(const QList<ReaderPilotCache> &packs, Language language);

    // Update checks: the alert for an application offer, and the offers of a website
    // release once the manifest has been read (or could not be).
    void announceOffer(const ApplicationRelease &offer, bool manual);
    void offerWebsiteRelease(
        const std::optional<WebsiteRelease> &release, const std::optional<UpdateManifest> &manifest);
    void keepNewerWebsiteRelease(const std::optional<WebsiteRelease> &release);

    // Library installation: obtains the package file from `file`, installs it on a
    // worker against the open package (and `expected`, for a download, which is removed
    // afterwards) and switches the model to it.
    using PackageFile = std::function<QCoro::Task<QUrl>()>;
    QCoro::Task<> installLibrary(std::optional<WebsiteRelease> expected, PackageFile file);
    void finishInstallation(QFuture<std::shared_ptr<const LibraryDatabase>> installed);
    void showEntryOfInstalledLibrary();

    // Link following; each answers whether the link was its kind (and handled).
    bool followImageLink(const Url &url);
    bool followPublishedFigure(const QString &imageId, const ReaderBytes::CachedImage &image, const QString &figureId);
    bool followLibraryLink(const Url &url);

    // Published: library and listing.
    std::shared_ptr<const LibraryDatabase> m_database;
    QList<Entry> m_entries;
    QStringList m_categories;
    Shelf m_selectedShelf = Shelf::all;
    int m_selectedSitePage = 0;
    std::optional<QString> m_category;
    QString m_query;
    bool m_searching = false;
    bool m_listing = false;
    bool m_loadError = false;

    // Published: open entry and reading position.
    ReadingState m_preferences;
    std::optional<Entry> m_active;
    std::optional<Article> m_article;
    QList<Entry> m_chapters;
    std::optional<Entry> m_previousChapter;
    std::optional<Entry> m_nextChapter;
    double m_progress = 0;
    double m_initialProgress = 0;
    std::optional<ReadingAnchor> m_initialAnchor;
    std::optional<QString> m_currentSection;

    // Published: reader presentation.
    bool m_readerIsVisible = false;
    bool m_readingFocused = false;
    std::optional<double> m_quietReadingWidth;
    std::optional<HeadingJump> m_jump;
    BodyFind m_bodyFind;
    std::optional<ReaderDestination> m_destination;
    QList<RecordKey> m_linkedHistory;
    bool m_showSettings = false;

    // Published: updates and installation.
    bool m_checking = false;
    bool m_refreshingReader = false;
    bool m_installingLibrary = false;
    std::optional<ApplicationRelease> m_appOffer;
    std::optional<LibraryOffer> m_libraryOffer;
    std::optional<WebsiteRelease> m_websiteOffer;
    CopyKey m_status = "checkIdle"_copy;
    std::optional<ApplicationRelease> m_updateAlert;

    // Plain values.
    std::unique_ptr<SkillSearchClient> m_skillSearch;
    std::unique_ptr<OfflineSkillStore> m_offlineSkills;
    QString m_version;
    qint64 m_build = 0;
    bool m_previewBuild = false;
    QHash<QString, QByteArray> m_readerPreviews;
    LibraryStorage m_storage;
    UpdateClient m_updates;
    ReaderCatalogClient m_readerClient;
    std::shared_ptr<UrlOpener> m_urlOpener;
    Clock *m_clock;
    SystemDescription m_system;
    std::shared_ptr<FilePanels> m_filePanels;
    // The look-up of the open entry's published edition; stopped when another entry
    // opens or the reader is hidden.
    std::stop_source m_readerTask;
    // The pending debounce of a search, and the stop source the listing's computation
    // watches; the next re-listing stops it and drops its result.
    std::unique_ptr<Clock::Timer> m_searchTask;
    std::stop_source m_listingStop;
    // Stops the category look-up on its way when another replaces it.
    std::stop_source m_categoriesStop;
    // An opening decided before a worker's result is known: the first journal entry at
    // start-up, or the first entry of the listing a language change started. Any other
    // opening replaces it.
    enum class PendingOpening { none, firstJournalEntry, firstListedEntry };
    PendingOpening m_pendingOpening = PendingOpening::none;
    std::unique_ptr<Clock::Timer> m_saveTask;
    std::map<Language, ReaderCatalog> m_readerCatalogs;
    // When the last update check started, on the clock's monotonic reading (rewound
    // after a failed automatic check); a wall clock set back must not stop checks.
    std::optional<std::chrono::milliseconds> m_lastPoll;
};

} // namespace nvl
