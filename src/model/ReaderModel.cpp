#include "model/ReaderModel.h"

#include "library/LibraryDatabase.h"
#include "platform/AtomicFile.h"
#include "platform/Patterns.h"
#include "skills/OfflineSkillStore.h"
#include "skills/SkillSearchClient.h"

#include <QCoreApplication>
#include <QDir>
#include <exception>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

QString supportSubfolder(const LibraryStorage &storage, const QString &name)
{
    return QDir(storage.directory.toLocalFile()).filePath(name);
}

} // namespace

ReaderModel::ReaderModel(LibraryStorage storage, UpdateClient updates, ReaderCatalogClient readerClient,
    BundleInfo bundle, std::shared_ptr<UpdateTransport> skillTransport, std::shared_ptr<UrlOpener> urlOpener,
    Clock &clock, QObject *parent, SystemDescription system, std::shared_ptr<FilePanels> filePanels)
    : QObject(parent)
    , m_storage(std::move(storage))
    , m_updates(std::move(updates))
    , m_readerClient(std::move(readerClient))
    , m_urlOpener(std::move(urlOpener))
    , m_clock(&clock)
    , m_system(system)
    , m_filePanels(std::move(filePanels))
{
    // Temporary files of saves that an earlier run was killed in go now, in every folder
    // of the support folder, not only in those this run happens to write to.
    if (m_storage.directory.isLocalFile())
        AtomicFile::removeLeftoversWithin(m_storage.directory.toLocalFile());
    m_skillSearch = std::make_unique<SkillSearchClient>(skillTransport);
    m_offlineSkills = std::make_unique<OfflineSkillStore>(supportSubfolder(m_storage, u"Skills"_s), skillTransport);

    m_version = versionOf(bundle);
    m_build = buildOf(bundle);
    m_previewBuild = isPreviewBuild(bundle);

    assign(Field::preferences, m_preferences, m_storage.loadState());
    openLibrary();
    refreshCategories();
    refresh();
    resumeReading();

    // A change made less than the save delay before quitting would otherwise be lost.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &ReaderModel::flush);
}

// Running searches and look-ups are not stopped: they hold what they read, and their
// results are delivered to this object only while it exists.
ReaderModel::~ReaderModel() = default;

QString ReaderModel::versionOf(const BundleInfo &bundle)
{
    return bundle.version.isEmpty() ? u"—"_s : bundle.version;
}

qint64 ReaderModel::buildOf(const BundleInfo &bundle)
{
    return patterns::decimalInteger(bundle.build.isEmpty() ? u"0" : QStringView(bundle.build)).value_or(0);
}

bool ReaderModel::isPreviewBuild(const BundleInfo &bundle)
{
    return bundle.distributionChannel == u"preview"_s;
}

void ReaderModel::openLibrary()
{
    try {
        assign(Field::database, m_database, m_storage.open());
    } catch (const std::exception &) {
        // Without a package the rest of the model keeps working; the listing shows the error.
        assign(Field::loadError, m_loadError, true);
    }
}

void ReaderModel::resumeReading()
{
    std::optional<Entry> recent;
    if (!m_preferences.recent.isEmpty() && m_database) {
        try {
            recent = m_database->entry(m_preferences.recent.first());
        } catch (const std::exception &) {
            // An unreadable row counts as gone: the journal below opens instead.
        }
    }
    // A chapter is read in its book's language whatever the interface language is.
    if (recent && (recent->key.locale == m_preferences.language || recent->isChapter())) {
        select(recent, false);
        return;
    }
    if (m_database)
        resumeWithFirstJournalEntry();
}

// --- Fields written by the views ------------------------------------------------------

void ReaderModel::setQuery(const QString &query)
{
    const QString previous = m_query;
    assign(Field::query, m_query, query);
    if (previous != m_query)
        refresh();
}

void ReaderModel::setReaderIsVisible(bool visible)
{
    const bool previous = m_readerIsVisible;
    assign(Field::readerIsVisible, m_readerIsVisible, visible);
    if (previous == visible)
        return;
    if (visible && m_active)
        openPublishedArticle(*m_active);
    else
        cancelReaderTask();
}

void ReaderModel::setReadingFocused(bool focused)
{
    assign(Field::readingFocused, m_readingFocused, focused);
}

void ReaderModel::setSelectedSitePage(int index)
{
    assign(Field::selectedSitePage, m_selectedSitePage, index);
}

void ReaderModel::setJump(std::optional<HeadingJump> jump)
{
    assign(Field::jump, m_jump, std::move(jump));
}

void ReaderModel::setDestination(std::optional<ReaderDestination> destination)
{
    assign(Field::destination, m_destination, std::move(destination));
}

void ReaderModel::setShowSettings(bool show)
{
    assign(Field::showSettings, m_showSettings, show);
}

void ReaderModel::setUpdateAlert(std::optional<ApplicationRelease> alert)
{
    assign(Field::updateAlert, m_updateAlert, std::move(alert));
}

// --- Derived values -------------------------------------------------------------------

bool ReaderModel::isSaved() const
{
    return m_active && m_preferences.saved.contains(m_active->key);
}

QString ReaderModel::readerFileCache() const
{
    return supportSubfolder(m_storage, u"ReaderFiles"_s);
}

QString ReaderModel::readerFeedCache() const
{
    return ReaderPilotCache::folder(m_storage.directory.toLocalFile());
}

} // namespace nvl
