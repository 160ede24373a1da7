#include "skills/SkillManual.h"

#include "library/Site.h"
#include "platform/Patterns.h"
#include "skills/WrittenPath.h"
#include "website/UpdateError.h"
#include "website/WebsiteTransport.h"

#include <QBuffer>
#include <QPdfDocument>
#include <exception>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QRegularExpression &manualPathPattern()
{
    static const QRegularExpression pattern
        = patterns::whole(u"/skills/manuals/[a-z0-9]+(?:-[a-z0-9]+)*-guide-v[0-9]+(?:\\.[0-9]+)+\\.pdf"_s);
    return pattern;
}

// No real document nests its page tree anywhere near this deep. The PDF reader never
// returns on a page tree nested more than 1,024 levels deep, and so never on one that
// lists a node among its own descendants.
constexpr int deepestPageTree = 512;

// True when the page tree below `root` is a tree no deeper than deepestPageTree: no
// branch (a node with kids) and no list of kids is reached twice, so the tree has no loop
// and no shared branch (on which the reader aborts the process). A node written in place
// has one owner, so it is reached once when every object written apart is. Kids that are
// not a list, and a kid that is no dictionary, refuse the tree: qpdf takes such a node
// for a page or passes over the kid, while the reader follows the reference written
// there, into a loop that this walk would not see. Walked with a list of pending nodes,
// each branch once, so a deep tree takes no stack and a wide one no repeated work.
bool isBoundedPageTree(QPDFObjectHandle root)
{
    struct Pending
    {
        QPDFObjectHandle node;
        int depth;
    };
    std::vector<Pending> pending {{std::move(root), 1}};
    std::set<QPDFObjGen> reached;
    const auto reachedBefore
        = [&](QPDFObjectHandle &object) { return object.isIndirect() && !reached.insert(object.getObjGen()).second; };
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        // A kid that qpdf reads as no dictionary (a number, or a reference it resolves to
        // nothing) may be a node to the reader, which resolves references otherwise.
        if (!next.node.isDictionary())
            return false;
        // What is no branch is left to qpdf's and the reader's own reading of pages.
        if (!next.node.hasKey("/Kids"))
            continue;
        if (next.depth > deepestPageTree || reachedBefore(next.node))
            return false;
        QPDFObjectHandle kids = next.node.getKey("/Kids");
        if (!kids.isArray() || reachedBefore(kids))
            return false;
        for (int index = 0; index < kids.getArrayNItems(); ++index)
            pending.push_back({kids.getArrayItem(index), next.depth + 1});
    }
    return true;
}

// qpdf's reading of the document, written back by qpdf, or nothing when qpdf cannot read
// it or its page tree is not bounded. qpdf and the reader do not resolve every object
// alike (the reader takes an object by its number whatever generation a reference names),
// so the reader is only ever given what qpdf has written: the objects whose page tree was
// walked here. Ends on every input once the tree is known to be bounded (qpdf's own walk
// of the pages recurses once per level).
std::optional<QByteArray> rewrittenByQpdf(const QByteArray &data)
{
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("manual", data.constData(), static_cast<size_t>(data.size()));
        if (!isBoundedPageTree(pdf.getRoot().getKey("/Pages")))
            return std::nullopt;
        pdf.getAllPages();
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // Stream contents are passed on as they are: only the objects around them matter.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setCompressStreams(false);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()));
    } catch (const std::exception &) {
        // qpdf reports a document it cannot read, or a page tree it refuses, by throwing;
        // either way the bytes are no manual.
        return std::nullopt;
    }
}

// The PDF reader's own verdict: the document opens and has a page.
bool opensWithPages(const QByteArray &data)
{
    // The reader reads from the buffer for as long as the document is open, so the
    // buffer is declared first and destroyed last.
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    QPdfDocument document;
    // A buffer is not sequential, so the document is read before load() returns.
    document.load(&buffer);
    const bool readable = document.status() == QPdfDocument::Status::Ready
        && document.error() == QPdfDocument::Error::None && document.pageCount() >= 1;
    document.close();
    return readable;
}

} // namespace

bool SkillManual::isAllowed(const Url &manual, const Url &page)
{
    if (!isOfficialURL(manual) || !isOfficialURL(page))
        return false;
    if (manual.writtenHost() != page.writtenHost() || manual.url().port() != page.url().port())
        return false;
    if (manual.url().hasQuery() || manual.url().hasFragment())
        return false;
    const std::optional<QString> path = writtenPath(manual);
    return path && patterns::matchesWhole(manualPathPattern(), *path);
}

QCoro::Task<QByteArray> SkillManual::download(Url url, UpdateTransport &transport)
{
    QCoro::Task<QByteArray> fetch = transport.data(std::move(url), maxBytes);
    QByteArray data = co_await std::move(fetch);
    co_return verified(std::move(data));
}

QCoro::Task<QByteArray> SkillManual::download(Url url)
{
    WebsiteTransport transport;
    QCoro::Task<QByteArray> fetch = download(std::move(url), transport);
    QByteArray data = co_await std::move(fetch);
    co_return data;
}

QByteArray SkillManual::verified(QByteArray data)
{
    readerCopy(data);
    return data;
}

QByteArray SkillManual::readerCopy(const QByteArray &data)
{
    if (data.size() > maxBytes || !data.startsWith(signature))
        throw UpdateError::integrity();
    // The reader never returns on some page trees: it sees only what qpdf has read.
    std::optional<QByteArray> copy = rewrittenByQpdf(data);
    if (!copy || !opensWithPages(*copy))
        throw UpdateError::integrity();
    return std::move(*copy);
}

} // namespace nvl
