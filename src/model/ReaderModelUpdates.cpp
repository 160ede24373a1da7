#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"

#include <exception>

namespace nvl {

namespace {

// The live website release, or nothing when it cannot be had: a check goes on without
// it.
QCoro::Task<std::optional<WebsiteRelease>> releaseOrNothing(UpdateClient updates)
{
    try {
        co_return co_await updates.websiteRelease();
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

} // namespace

// The guard and the start of a check happen before the first suspension, so two checks
// never overlap. The time of the last poll is kept on the monotonic reading: a wall
// clock set back would otherwise hold every automatic check for as long as it went back.
QCoro::Task<> ReaderModel::checkUpdates(bool manual)
{
    if (m_checking || m_installingLibrary || m_refreshingReader)
        co_return;
    const std::chrono::milliseconds now = m_clock->monotonic();
    if (!manual) {
        if (!m_preferences.automaticallyCheck)
            co_return;
        if (m_lastPoll && now - *m_lastPoll < pollInterval)
            co_return;
    }
    m_lastPoll = now;
    assign(Field::checking, m_checking, true);
    assign(Field::status, m_status, "checking"_copy);

    const QPointer<ReaderModel> model(this);
    const UpdateClient updates = m_updates;
    const QString version = m_version;
    const qint64 build = m_build;
    const bool previewBuild = m_previewBuild;
    const SystemDescription system = m_system;
    // Both fetches start now; the release is waited for after the manifest.
    QCoro::Task<std::optional<WebsiteRelease>> releaseFetch = releaseOrNothing(updates);

    std::optional<UpdateManifest> manifest;
    std::optional<ApplicationRelease> offer;
    bool failed = false;
    try {
        manifest = co_await updates.manifest();
        if (manifest && manifest->application)
            offer = UpdateClient::availableApp(manifest, build, system);
        else
            offer = co_await updates.appFromDownloadPage(version, previewBuild, system);
    } catch (const std::exception &) {
        // Not shown or logged: the status says the check failed.
        failed = true;
    }
    if (!model)
        co_return;

    if (failed) {
        const std::optional<WebsiteRelease> release = co_await std::move(releaseFetch);
        if (!model)
            co_return;
        assign(Field::appOffer, m_appOffer, std::nullopt);
        assign(Field::libraryOffer, m_libraryOffer, std::nullopt);
        keepNewerWebsiteRelease(release);
        assign(Field::status, m_status, "checkError"_copy);
        // The next automatic check may come one retry interval after this one.
        if (!manual)
            m_lastPoll = now - (pollInterval - failedPollRetry);
        assign(Field::checking, m_checking, false);
        co_return;
    }

    assign(Field::appOffer, m_appOffer, offer);
    if (offer)
        announceOffer(*offer, manual);

    const std::optional<WebsiteRelease> release = co_await std::move(releaseFetch);
    if (!model)
        co_return;
    offerWebsiteRelease(release, manifest);

    if (m_appOffer)
        assign(Field::status, m_status, "appHow"_copy);
    else if (m_libraryOffer)
        assign(Field::status, m_status, "libraryAvailable"_copy);
    else if (m_websiteOffer)
        assign(Field::status, m_status, "websiteNew"_copy);
    else if (release)
        assign(Field::status, m_status, "checkOkay"_copy);
    else
        assign(Field::status, m_status, "checkError"_copy);
    assign(Field::checking, m_checking, false);
}

// A manual check always announces its offer; an automatic one announces the same build
// and version at most once per alert interval, also across restarts (the record is saved
// with the reading state). The record is dated on the wall clock, as the reading state
// keeps dates.
void ReaderModel::announceOffer(const ApplicationRelease &offer, bool manual)
{
    const QDateTime now = m_clock->now();
    const qint64 offeredBuild = offer.build.value_or(0);
    if (!manual) {
        const bool sameOffer = m_preferences.promptedBuild == offeredBuild && m_preferences.promptedVersion
            && *m_preferences.promptedVersion == offer.version;
        const bool recent = m_preferences.promptedAt
            && m_preferences.promptedAt->msecsTo(now)
                <= std::chrono::duration_cast<std::chrono::milliseconds>(alertInterval).count();
        if (sameOffer && recent)
            return;
    }
    modifyPreferences([&](ReadingState &state) {
        state.promptedAt = now;
        state.promptedBuild = offeredBuild;
        state.promptedVersion = offer.version;
    });
    persist();
    assign(Field::updateAlert, m_updateAlert, offer);
}

// Without a release, a readable build date or an open package the offers of the previous
// check stay.
void ReaderModel::offerWebsiteRelease(
    const std::optional<WebsiteRelease> &release, const std::optional<UpdateManifest> &manifest)
{
    if (!release || !m_database)
        return;
    const std::optional<QDateTime> published = release->date();
    if (!published)
        return;
    const LibraryRevision &installed = m_database->revision();
    std::optional<WebsiteRelease> newer;
    if (*published > installed.builtAt && release->releaseId != installed.releaseID)
        newer = release;
    assign(Field::websiteOffer, m_websiteOffer, newer);
    assign(Field::libraryOffer, m_libraryOffer, UpdateClient::availableLibrary(manifest, m_websiteOffer, installed));
}

// After a failed check only a release built later than the open package is kept as the
// website offer; otherwise the previous one stays.
void ReaderModel::keepNewerWebsiteRelease(const std::optional<WebsiteRelease> &release)
{
    if (!release || !m_database)
        return;
    const std::optional<QDateTime> published = release->date();
    if (published && *published > m_database->revision().builtAt)
        assign(Field::websiteOffer, m_websiteOffer, release);
}

void ReaderModel::setAutoCheck(bool on)
{
    modifyPreferences([on](ReadingState &state) { state.automaticallyCheck = on; });
    persist();
    // Nothing waits for the check: it runs on by itself and reports through `status`.
    if (on)
        checkUpdates(false);
}

void ReaderModel::downloadApp(const ApplicationRelease &release)
{
    if (!release.valid() || !release.isNewer(m_version, m_build) || !release.compatible(m_system))
        return;
    if (m_urlOpener)
        m_urlOpener->open(release.download.url);
}

} // namespace nvl
