#include "reader/ArticleViewCoordinator.h"

#include "library/GraphemeClusters.h"
#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "model/DesktopText.h"
#include "platform/AtomicFile.h"
#include "platform/HtmlEscape.h"
#include "platform/Url.h"
#include "platform/ui/DesktopFilePanels.h"
#include "reader/ArticleFindStyle.h"
#include "reader/ReaderScheme.h"
#include "reader/ReaderScripts.h"
#include "reader/ReaderWebPage.h"
#include "reader/ReadingBridge.h"
#include "reader/pdf/DesktopPDFExport.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QVariantMap>
#include <QWebChannel>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <cmath>
#include <limits>
#include <malloc.h>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QByteArray htmlContentType = QByteArrayLiteral("text/html;charset=utf-8");

QString schemeName()
{
    return QString::fromLatin1(ReaderScheme::name);
}

// The process's anonymous resident memory in bytes (resident less file-backed and shared
// pages), or nothing when the system does not say.
std::optional<qint64> anonymousResident()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 3)
        return std::nullopt;
    bool residentRead = false;
    bool sharedRead = false;
    const qint64 resident = fields.at(1).toLongLong(&residentRead);
    const qint64 shared = fields.at(2).toLongLong(&sharedRead);
    if (!residentRead || !sharedRead)
        return std::nullopt;
    static const qint64 pageSize = sysconf(_SC_PAGESIZE);
    return (resident - shared) * pageSize;
}

// Hands the allocator's free pages back to the system once the process has grown by
// heapReleaseStep since they last went back. Every page passes short-lived buffers of a
// few hundred kilobytes through the heap (its bytes, its images, the web engine's copies
// of them), and a reader view made and dismantled with its profile frees megabytes more;
// glibc keeps what was freed inside its arenas, between blocks still in use, where it
// stays resident.
//
// Not after every page: the window's flush copies its whole image twice, and those copies
// reuse the same free blocks of the heap turn after turn. Handed back, they come back as
// fresh pages, about 2,200 of them at the default window size, each one faulted in by the
// main thread on the next flush; after every article opened (or relabelled for another
// language) that held the window for tens of milliseconds.
constexpr qint64 heapReleaseStep = 24 * 1024 * 1024;

void releaseFreeHeap()
{
    // The anonymous memory right after the last release; the heap is the process's.
    static std::optional<qint64> afterRelease;
    const std::optional<qint64> now = anonymousResident();
    if (afterRelease && now && *now - *afterRelease < heapReleaseStep)
        return;
    malloc_trim(0);
    afterRelease = anonymousResident();
}

bool isScheme(const QUrl &url, QStringView host)
{
    return url.scheme() == schemeName() && url.host() == host;
}

// Script arguments must be JSON numbers; a value JSON cannot hold is sent as `fallback`.
double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

// One member of the find script's answer: 0 when missing or null, nothing when it is
// not a whole, non-negative number within int.
std::optional<int> findCount(const QVariantMap &answer, const QString &key)
{
    const QVariant value = answer.value(key);
    if (!value.isValid() || value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        break;
    default:
        return std::nullopt;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::floor(number) || number < 0
        || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}

} // namespace

ArticleViewCoordinator::ArticleViewCoordinator() = default;

ArticleViewCoordinator::~ArticleViewCoordinator()
{
    QObject::disconnect(m_exportObserver);
}

QString ArticleViewCoordinator::pageKey(const ReaderDocument &document, const LibraryDatabase *database)
{
    const QString releaseID = database ? database->revision().releaseID : QString();
    return QStringList {document.entry.key.id(), releaseID, raw(document.copy.language),
        document.article.details.revision.value_or(QString())}
        .join(u'|');
}

QColor ArticleViewCoordinator::underPageColor(bool dark)
{
    return dark ? QColor::fromRgbF(0.122f, 0.125f, 0.133f, 1.0f) : QColor(Qt::white);
}

QWebEngineView *ArticleViewCoordinator::view() const
{
    return m_view;
}

// -- Updating -----------------------------------------------------------------------

bool ArticleViewCoordinator::takeValues(const ArticleView &values)
{
    m_onProgress = values.onProgress;
    m_onReadingScroll = values.onReadingScroll;
    m_onLink = values.onLink;
    m_pendingScrollTop = values.scrollTopRequest;
    m_resume = values.resume;
    m_resumeAnchor = values.resumeAnchor;

    m_localAnchors.clear();
    m_publicAnchors.clear();
    for (const Heading &heading : values.document.article.headings) {
        m_localAnchors.append(heading.id);
        if (heading.hasPublicAnchor)
            m_publicAnchors.append(heading.id);
    }
    m_previewTitle = values.document.copy["imagePreview"_copy];

    m_pendingJump = values.jump;
    m_pendingFind = values.findRequest;
    m_onFindResult = values.onFindResult;
    m_onShownHeading = values.onShownHeading;
    m_reduceMotion = values.reduceMotion;

    m_paper = values.document.paper;
    m_fontFamily = values.document.fontFamily;
    // A width that is no width holds nothing.
    m_heldWidth = values.heldWidth && std::isfinite(*values.heldWidth) && *values.heldWidth > 0 ? values.heldWidth
                                                                                                : std::nullopt;
    m_exportEntry = values.document.entry;
    m_exportArticle = values.document.article;
    m_exportCopy = values.document.copy;
    m_exportChapters = values.document.chapters;

    m_size = values.size;
    m_dark = values.document.dark;
    const QString key = pageKey(values.document, values.database.get());
    if (key != m_pageKey) {
        startPage(values, key);
        return true;
    }
    return false;
}

void ArticleViewCoordinator::startPage(const ArticleView &values, const QString &key)
{
    m_pageKey = key;
    m_entryKey = values.document.entry.key;
    m_database = values.database;
    m_readerPreviews = values.readerPreviews;

    m_token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_page = QUrl(u"nvl://reader/"_s + m_token);
    m_html = values.document.html(values.size).toUtf8();

    m_loaded = false;
    m_lastJump.reset();
    // A scroll-to-top request made before this page existed is never applied to it.
    m_appliedScrollTop = values.scrollTopRequest;
}

// -- Private scheme -----------------------------------------------------------------

void ArticleViewCoordinator::requestStarted(QWebEngineUrlRequestJob *job)
{
    const Answer found = answer(job->requestUrl());
    if (!found.found()) {
        job->fail(found.error);
        return;
    }
    // The job owns the buffer: it lives exactly as long as the engine reads from it.
    auto *buffer = new QBuffer(job);
    buffer->setData(found.bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(found.contentType, buffer);
}

ArticleViewCoordinator::Answer ArticleViewCoordinator::answer(const QUrl &url) const
{
    if (url.isEmpty() || !url.isValid())
        return Answer::failure(QWebEngineUrlRequestJob::UrlInvalid);

    // The engine never sends a fragment; one written by hand does not name another page.
    if (!m_token.isEmpty() && url.adjusted(QUrl::RemoveFragment) == m_page)
        return {QWebEngineUrlRequestJob::NoError, htmlContentType, m_html};

    if (isScheme(url, u"asset")) {
        // The encoded path, so a percent-encoded spelling of a digest is no digest.
        const QString digest = url.path(QUrl::FullyEncoded).mid(1);
        if (!ReaderBytes::isDigest(digest))
            return Answer::failure(QWebEngineUrlRequestJob::UrlNotFound);
        if (const auto cached = ReaderBytes::cachedImage(digest, m_readerPreviews))
            return {QWebEngineUrlRequestJob::NoError, cached->mime.toUtf8(), cached->data};
        if (m_database) {
            try {
                if (const auto asset = m_database->asset(digest))
                    return {QWebEngineUrlRequestJob::NoError, asset->mime.toUtf8(), asset->data};
            } catch (const LibraryError &) {
                // An unreadable asset is a missing image; the page stays usable.
            }
        }
    }
    return Answer::failure(QWebEngineUrlRequestJob::UrlNotFound);
}

// -- Navigation ---------------------------------------------------------------------

bool ArticleViewCoordinator::acceptNavigation(const QUrl &url, bool userActivated)
{
    if (url.isEmpty())
        return false;
    if (isScheme(url, u"reader") && url.path() == m_page.path())
        return true;
    if (userActivated && m_onLink && (isWebLink(Url::fromQUrl(url)) || isScheme(url, u"image")))
        m_onLink(url);
    return false;
}

// -- Page lifecycle -----------------------------------------------------------------

bool ArticleViewCoordinator::serves(const QWebEngineView *view) const
{
    return view && m_view == view;
}

void ArticleViewCoordinator::pageFinished(QWebEngineView &view)
{
    const QUrl current = view.url();
    if (current.isEmpty() || current.path() != m_page.path())
        return;

    m_appliedSize = 0;
    m_appliedDark.reset();
    m_appliedHeldWidth.reset();
    m_appliedFindID.reset();
    m_loaded = false;
    // A replaced page is never served again, so its navigation entry could only lead to
    // a refused load; each one the engine keeps also holds the page's state.
    if (QWebEnginePage *page = view.page())
        page->history()->clear();

    const QString call = pageScriptCall();
    Q_EMIT pageScriptRun(call);
    const QPointer<ArticleViewCoordinator> self(this);
    const QPointer<QWebEngineView> guardedView(&view);
    const QString token = m_token;
    // Whatever the script answers (an error included), the page is ready afterwards,
    // unless it has been replaced or its view dismantled in the meantime.
    runInReadingWorld(view, call, [self, guardedView, token](const QVariant &) {
        if (!self || !guardedView || !self->serves(guardedView) || self->m_token != token)
            return;
        if (guardedView->url().path() != self->m_page.path())
            return;
        self->m_loaded = true;
        Q_EMIT self->pageReady();
        self->applyControls(*guardedView);
        releaseFreeHeap();
    });
}

void ArticleViewCoordinator::contentProcessEnded(QWebEngineView &view)
{
    m_loaded = false;
    if (m_token.isEmpty())
        return;
    // The same token and the same bytes: the page script restores the position from
    // resume and resumeAnchor as the view last passed them.
    view.load(m_page);
}

// -- Messages from the page ---------------------------------------------------------

void ArticleViewCoordinator::receiveMessage(const QJsonValue &body, bool fromMainFrame, const QWebEngineView *view)
{
    receiveMessage(body, fromMainFrame, view ? std::optional<double>(view->width()) : std::nullopt);
}

void ArticleViewCoordinator::receiveMessage(const QJsonValue &body, bool fromMainFrame, std::optional<double> viewWidth)
{
    if (!fromMainFrame || !body.isObject())
        return;
    const QJsonObject message = body.toObject();
    const QJsonValue token = message.value(u"token"_s);
    // A replaced page's messages die here.
    if (m_token.isEmpty() || !token.isString() || token.toString() != m_token)
        return;
    if (!m_entryKey)
        return;

    const QJsonValue fraction = message.value(u"fraction"_s);
    if (fraction.isDouble()) {
        const QJsonValue sectionValue = message.value(u"section"_s);
        const QString section = sectionValue.isString() ? sectionValue.toString() : QString();
        const QJsonValue offsetValue = message.value(u"offset"_s);
        const double offset = offsetValue.isDouble() ? offsetValue.toDouble() : 0;

        std::optional<ReadingAnchor> anchor;
        if (m_publicAnchors.contains(section))
            anchor = ReadingAnchor {section, offset};
        std::optional<QString> shareSection;
        const QJsonValue shareValue = message.value(u"shareSection"_s);
        if (shareValue.isString() && m_publicAnchors.contains(shareValue.toString()))
            shareSection = shareValue.toString();

        if (m_onProgress)
            m_onProgress(fraction.toDouble(), anchor, shareSection, *m_entryKey);
        // A heading of the article, or the place the last jump went to (the book's
        // chapter list is no heading of the article).
        const QJsonValue headingValue = message.value(u"heading"_s);
        const QString heading = headingValue.isString() ? headingValue.toString() : QString();
        const bool known
            = heading.isEmpty() || m_localAnchors.contains(heading) || (m_lastJump && m_lastJump->heading == heading);
        if (headingValue.isString() && known && m_onShownHeading)
            m_onShownHeading(heading);
        return;
    }

    const QJsonValue direction = message.value(u"direction"_s);
    if (!direction.isDouble())
        return;
    const double step = direction.toDouble();
    if (step != 1 && step != -1)
        return;
    if (viewWidth && m_onReadingScroll)
        m_onReadingScroll(step == 1, *viewWidth, *m_entryKey);
}

// -- Page control -------------------------------------------------------------------

void ArticleViewCoordinator::runInReadingWorld(QWebEngineView &view, const QString &call, ScriptDone done)
{
    if (QWebEnginePage *page = view.page())
        page->runJavaScript(call, readingWorldID, done);
}

void ArticleViewCoordinator::applyControls(QWebEngineView &view)
{
    if (!m_loaded)
        return;

    // A withdrawn jump (none after some) differs from the last one but names no heading.
    QString heading;
    if (m_pendingJump != m_lastJump && m_pendingJump)
        heading = m_pendingJump->heading;
    const bool scrollToTop = m_pendingScrollTop != m_appliedScrollTop;
    const QString style = m_paper + m_fontFamily;

    const bool unchanged = m_size == m_appliedSize && m_appliedDark == m_dark && style == m_appliedStyle
        && m_heldWidth == m_appliedHeldWidth && heading.isEmpty() && !scrollToTop;
    if (!unchanged) {
        // Recorded before the script runs: the script's answer is never waited for.
        m_appliedScrollTop = m_pendingScrollTop;
        m_appliedStyle = style;
        m_appliedSize = m_size;
        m_appliedDark = m_dark;
        m_appliedHeldWidth = m_heldWidth;
        m_lastJump = m_pendingJump;
        const QString call = controlsScriptCall(
            m_size, m_dark, m_paper, m_fontFamily, heading, scrollToTop, m_reduceMotion, m_heldWidth);
        Q_EMIT controlsScriptRun(call);
        runInReadingWorld(view, call, [](const QVariant &) {});
    }
    applyFind(view);
}

void ArticleViewCoordinator::applyFind(QWebEngineView &view)
{
    const std::optional<QUuid> requestID
        = m_pendingFind ? std::optional<QUuid>(m_pendingFind->id) : std::optional<QUuid>();
    if (requestID == m_appliedFindID)
        return;
    m_appliedFindID = requestID;

    // A withdrawn request runs with an empty query, which clears the highlights.
    const std::optional<ArticleFindRequest> request = m_pendingFind;
    const QString call
        = findScriptCall(request ? request->query : QString(), request ? ArticleFindRequest::raw(request->action) : 0);
    Q_EMIT findScriptRun(call);
    const QPointer<ArticleViewCoordinator> self(this);
    const QString token = m_token;
    runInReadingWorld(view, call, [self, request, token](const QVariant &answer) {
        if (!self || !request || self->m_token != token)
            return;
        if (!self->m_pendingFind || self->m_pendingFind->id != request->id || self->m_appliedFindID != request->id)
            return;
        if (self->m_onFindResult)
            self->m_onFindResult(findResult(request->id, answer));
    });
}

void ArticleViewCoordinator::exportPDF(QWebEngineView &)
{
    if (m_exportingPDF)
        return;
    // No page has been loaded yet.
    if (!m_exportEntry || !m_exportArticle || !m_exportCopy || !m_database)
        return;
    m_exportingPDF = true;

    const Entry entry = *m_exportEntry;
    const Article article = pdfArticle(*m_exportArticle, m_exportChapters, *m_exportCopy);
    const Language language = m_exportCopy->language;
    const std::shared_ptr<const LibraryDatabase> database = m_database;
    const QHash<QString, QByteArray> previews = m_readerPreviews;
    if (!m_filePanels)
        m_filePanels = std::make_shared<DesktopFilePanels>();
    const FilePanels::SaveRequest request {{}, proposedPDFName(entry.title), {u"*.pdf"_s}};
    const QPointer<ArticleViewCoordinator> self(this);
    // The panel answers only while this coordinator exists.
    m_filePanels->chooseSaveLocation(
        request, this, [self, entry, article, database, language, previews](std::optional<QUrl> chosen) {
            if (!self)
                return;
            if (!chosen || !chosen->isLocalFile()) {
                self->m_exportingPDF = false;
                return;
            }
            runPDFExport(self, entry, article, database, language, previews, chosen->toLocalFile());
        });
}

QString ArticleViewCoordinator::proposedPDFName(const QString &title)
{
    QString name = title.left(GraphemeClusters::afterCharacters(title, 100));
    name.replace(u'/', u'-');
    return name + u".pdf"_s;
}

Article ArticleViewCoordinator::pdfArticle(const Article &article, const QList<Entry> &chapters, const Copy &copy)
{
    if (chapters.isEmpty())
        return article;
    QString list = u"<h2>"_s + escapeHTML(copy["chapters"_copy]) + u"</h2><ol>"_s;
    for (const Entry &chapter : chapters)
        list += u"<li><a href=\""_s + escapeHTML(chapter.url.text()) + u"\">"_s + escapeHTML(chapter.title)
            + u"</a></li>"_s;
    list += u"</ol>"_s;
    Article longer = article;
    longer.body += list;
    return longer;
}

QCoro::Task<> ArticleViewCoordinator::runPDFExport(QPointer<ArticleViewCoordinator> self, Entry entry, Article article,
    std::shared_ptr<const LibraryDatabase> database, Language language, QHash<QString, QByteArray> previews,
    QString path)
{
    bool saved = false;
    try {
        const QByteArray bytes
            = co_await DesktopPDFExport::make(entry, article, std::move(database), Copy(language), previews);
        AtomicFile::write(path, bytes);
        saved = true;
    } catch (const std::exception &) {
        // Every failure (a refused body, an unwritable PDF or file) gets the same alert.
    }
    if (!self)
        co_return;
    if (saved) {
        self->m_exportingPDF = false;
        Q_EMIT self->pdfExportEnded(true);
        co_return;
    }
    self->showPDFAlert(language);
}

void ArticleViewCoordinator::showPDFAlert(Language language)
{
    auto *alert = new QMessageBox;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setText(u"PDF"_s);
    alert->setInformativeText(
        DesktopText::get(language, u"PDF 未能保存，请重试。"_s, u"The PDF could not be saved. Please try again."_s));
    alert->setObjectName(u"pdfExportAlert"_s);
    const QPointer<ArticleViewCoordinator> self(this);
    connect(alert, &QMessageBox::finished, this, [self] {
        if (!self)
            return;
        self->m_exportingPDF = false;
        Q_EMIT self->pdfExportEnded(false);
    });
    alert->open();
}

QString ArticleViewCoordinator::pageScriptCall() const
{
    const QJsonObject arguments {
        {u"token"_s, m_token},
        {u"resume"_s, finiteOr(m_resume, 0)},
        {u"anchorID"_s, m_resumeAnchor ? m_resumeAnchor->id : QString()},
        {u"anchorOffset"_s, m_resumeAnchor ? finiteOr(m_resumeAnchor->offset, 0) : 0},
        {u"publicAnchors"_s, QJsonArray::fromStringList(m_publicAnchors)},
        {u"localAnchors"_s, QJsonArray::fromStringList(m_localAnchors)},
        {u"previewTitle"_s, m_previewTitle},
        {u"website"_s, website().text()},
    };
    return ReaderScripts::call(ReaderScripts::pageScript(), arguments);
}

QString ArticleViewCoordinator::controlsScriptCall(double size, bool dark, const QString &paper, const QString &font,
    const QString &heading, bool scrollToTop, bool reduceMotion, std::optional<double> heldWidth)
{
    const QJsonObject arguments {
        {u"size"_s, finiteOr(size, 18.0)},
        {u"theme"_s, dark ? u"dark"_s : u"light"_s},
        {u"paper"_s, paper},
        {u"font"_s, font},
        {u"heading"_s, heading},
        {u"scrollToTop"_s, scrollToTop},
        {u"reduceMotion"_s, reduceMotion},
        // null: nothing held.
        {u"heldWidth"_s, heldWidth ? QJsonValue(finiteOr(*heldWidth, 0)) : QJsonValue(QJsonValue::Null)},
    };
    return ReaderScripts::call(ReaderScripts::controlsScript(), arguments);
}

QString ArticleViewCoordinator::findScriptCall(const QString &query, int action)
{
    const QJsonObject arguments {{u"query"_s, query}, {u"action"_s, action}};
    return ReaderScripts::call(ArticleFind::script(), arguments);
}

ArticleFindResult ArticleViewCoordinator::findResult(const QUuid &requestID, const QVariant &answer)
{
    ArticleFindResult result {requestID, 0, 0};
    if (answer.typeId() != QMetaType::QVariantMap)
        return result;
    const QVariantMap map = answer.toMap();
    const std::optional<int> total = findCount(map, u"total"_s);
    const std::optional<int> index = findCount(map, u"index"_s);
    if (!total || !index)
        return result;
    result.total = *total;
    result.index = *index;
    return result;
}

} // namespace nvl
