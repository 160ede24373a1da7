#pragma once

#include "platform/Url.h"

#include <QByteArray>
#include <QByteArrayView>
#include <qcoro/qcorotask.h>

namespace nvl {

class UpdateTransport;

// The rules for a skill's PDF manual, published at
// "/skills/manuals/" + slug + "-guide-v" + version + ".pdf" on the website host.
class SkillManual
{
public:
    SkillManual() = delete;

    // The largest manual: the transfer limit and the verification limit.
    static constexpr qint64 maxBytes = 0x2000000; // 32 MiB
    // Every manual begins with these five bytes.
    static constexpr QByteArrayView signature = "%PDF-";

    // True when `manual` may be taken as the manual of the page at `page`: both official,
    // the same host and port as written, no query or fragment on the manual, and a
    // manual path whose version has at least two numeric parts ("-guide-v1.0.pdf").
    // Never throws.
    static bool isAllowed(const Url &manual, const Url &page);

    // The manual's verified bytes, fetched through `transport` with the manual limit.
    // Callers pass only addresses that passed isAllowed(). The transport's errors pass
    // through unchanged; bytes that fail verified() give UpdateError::integrity. The
    // transport must outlive the task.
    static QCoro::Task<QByteArray> download(Url url, UpdateTransport &transport);
    // The same through a new WebsiteTransport made for this one call (on the calling thread).
    static QCoro::Task<QByteArray> download(Url url);

    // `data` itself when it is a plausible manual: at most maxBytes, the PDF signature
    // first, a document that qpdf reads with a page tree that ends (no loop, no shared
    // branch, kids always a list, at most 512 levels deep), and whose copy (readerCopy())
    // the PDF reader opens with at least one page. Anything else throws
    // UpdateError::integrity. Ends on every input; safe on any thread.
    static QByteArray verified(QByteArray data);

    // What the PDF reader is given to show a manual: the document of `data` as qpdf reads
    // it, written back by qpdf, so that the reader meets exactly the objects that were
    // checked (the reader resolves some objects of the original otherwise, and would
    // never return on a few). Throws as verified() does; ends on every input; safe on
    // any thread.
    static QByteArray readerCopy(const QByteArray &data);
};

} // namespace nvl
