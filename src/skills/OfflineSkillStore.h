#pragma once

#include "library/Language.h"
#include "skills/SkillBody.h"
#include "skills/SkillLink.h"
#include "skills/SkillSearchHit.h"
#include "website/UpdateTransport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stop_token>

namespace nvl {

// Skills kept for reading without a network. Each skill has a folder of its own under
// the root, named by the link's storage key (the SHA-256 of its URL), holding its
// record "skill.json" (the page reduced to a SkillBody, with the body's digest and the
// description of its manual) and the manual's PDF named by the manual's digest + ".pdf".
// Everything read back is checked again; a skill that fails any check counts as not
// saved. Nothing is ever deleted: a new download replaces the record and may add a PDF.
//
// The store's own code runs for one call at a time, in the order the calls reach it:
// file work, page parsing and checks run as tasks of a serial queue on a worker thread.
// Waits for the network happen outside that queue, so while a download waits for its
// page or manual, other calls (another download too) run. Files are replaced in one
// rename each, so a reader sees an earlier or a later record, never a torn one; of two
// downloads of one link the one that writes last wins.
//
// Lives on the thread that creates it, which needs an event loop. Calls take their
// arguments by value and keep what they use alive, so they may outlive the store.
class OfflineSkillStore
{
public:
    static constexpr qint64 maxRecordBytes = 0x600000; // 6 MiB
    static constexpr qint64 schema = 1;

    // `root` is the store's folder (the support folder + "Skills"); nothing on disk is
    // touched until the first download creates it.
    OfflineSkillStore(QString root, std::shared_ptr<UpdateTransport> transport);
    ~OfflineSkillStore();
    Q_DISABLE_COPY_MOVE(OfflineSkillStore)

    const QString &root() const;
    const std::shared_ptr<UpdateTransport> &transport() const;

    // Fetches the page (at most SkillBody::maxHTML bytes), parses it, and when it offers
    // a manual fetches and verifies the manual; writes the PDF, then the record last, so
    // a download that fails anywhere leaves the earlier record in force. Returns the
    // freshly parsed body.
    // Errors: the transport's, unchanged; UpdateError::invalid for a page the parser
    // refuses; UpdateError::integrity for a manual that is no readable PDF of at most
    // 32 MiB, or for a root or skill folder that is not a real folder (a symbolic link);
    // FileError when a folder cannot be made or a file cannot be written; and
    // DownloadCancelled when `stop` was requested by the time the page arrives or the
    // record is about to be written (the earlier record stays; a manual fetched before
    // the stop was seen may have been written beside it).
    QCoro::Task<SkillBody> download(SkillLink link, std::stop_token stop = {});

    // The saved body of `link`, or nothing when there is none or it fails a check.
    // Never fails. The manual's file is not looked at.
    QCoro::Task<std::optional<SkillBody>> saved(SkillLink link);

    // The saved manual of `link`, checked against its description (size, digest) and
    // again as a PDF. Anything missing or wrong fails with UpdateError::integrity.
    QCoro::Task<QByteArray> manual(SkillLink link);

    // At most one hit per saved skill of `language`: its first block holding every term
    // of `query` (SkillSearchHit::matches), with no anchor, in the order of the folder
    // names. Skills that fail a check are skipped. Never fails.
    QCoro::Task<QList<SkillSearchHit>> search(QString query, Language language);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace nvl
