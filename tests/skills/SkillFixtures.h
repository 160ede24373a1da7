#pragma once

// Shared pieces of the skill tests: the verdicts of tasks run to their end, skill pages in the
// website's template, and small PDF manuals made by hand.

#include "library/Site.h"
#include "library/TransferError.h"
#include "platform/AtomicFile.h"
#include "platform/Json.h"
#include "skills/SkillLink.h"
#include "support/TaskOutcome.h"
#include "website/DownloadCancelled.h"
#include "website/UpdateError.h"

#include <QByteArray>
#include <QMetaEnum>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

namespace nvl::testing {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Every wait ends after this long, with a failure, instead of hanging.
inline constexpr auto waitLimit = 10s;

inline const std::string invalid = "UpdateError The update information is invalid.";
inline const std::string integrity = "UpdateError The downloaded file failed verification.";
inline const std::string jsonError = "JsonError";
inline const std::string cancelled = "DownloadCancelled";
inline const std::string fileError = "FileError";

inline std::string http(int status)
{
    return "UpdateError The server returned HTTP " + std::to_string(status) + '.';
}

inline std::string describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UpdateError &e) {
        return std::string("UpdateError ") + e.what();
    } catch (const json::JsonError &) {
        return jsonError;
    } catch (const DownloadCancelled &) {
        return cancelled;
    } catch (const FileError &) {
        return fileError;
    } catch (const TransferError &e) {
        return std::string("TransferError ") + QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(e.code());
    } catch (const std::exception &e) {
        return std::string("unexpected ") + e.what();
    }
}

// The verdict the skill tests compare: "value", the error's description, or
// "still running" when the task did not end within the wait limit.
template<typename T> std::string verdict(const TaskOutcome<T> &outcome)
{
    if (!outcome.finished)
        return "still running";
    return outcome.error ? describe(outcome.error) : "value";
}

// Runs the task to its end (or the wait limit).
template<typename T> TaskOutcome<T> settle(QCoro::Task<T> task)
{
    return finish(std::move(task), waitLimit);
}

// Runs the event loop until `done` holds or the wait limit passes.
inline bool spin(const std::function<bool()> &done)
{
    return spinUntil(done, waitLimit);
}

inline Url onWebsite(const QString &path)
{
    return Url(website().text() + path);
}

inline SkillLink skillLink(const QString &code, const QString &slug)
{
    const std::optional<SkillLink> link = SkillLink::from(onWebsite(u'/' + code + u"/skills/"_s + slug + u'/'));
    if (!link)
        throw std::logic_error("not a skill page address");
    return *link;
}

// The request target of a link's page.
inline QByteArray pageTarget(const SkillLink &link)
{
    return link.url.url().path(QUrl::FullyEncoded).toUtf8();
}

inline QString manualPath(const QString &slug, const QString &version = u"1.0"_s)
{
    return u"/skills/manuals/"_s + slug + u"-guide-v"_s + version + u".pdf"_s;
}

// A skill page in the website's template: the canonical link, the main element marked
// data-skills-root with the introduction, a title, the paragraphs in order, and a
// manual section when a manual path is given.
inline QByteArray skillPage(const SkillLink &link, const QString &title, const QStringList &paragraphs,
    const std::optional<QString> &manual = std::nullopt)
{
    QString html = u"<!doctype html><html><head><link rel=\"canonical\" href=\""_s + link.url.text()
        + u"\"></head><body><main class=\"skill\" data-skills-root><h1>"_s + title + u"</h1><div id=\"skill-intro\">"_s;
    for (const QString &paragraph : paragraphs)
        html += u"<p>"_s + paragraph + u"</p>"_s;
    html += u"</div>"_s;
    if (manual)
        html += u"<section id=\"manual\" data-manual-status=\"available\"><a href=\""_s + *manual
            + u"\">Manual (PDF)</a></section>"_s;
    html += u"</main></body></html>"_s;
    return html.toUtf8();
}

// A one-page PDF with a correct cross-reference table; `note` goes into a comment, so
// manuals with different notes have different digests.
inline QByteArray onePagePdf(const QByteArray &note = "manual")
{
    QByteArray pdf = "%PDF-1.4\n%" + note + "\n";
    QList<qsizetype> offsets;
    const QList<QByteArray> objects {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << >> >>",
    };
    for (qsizetype index = 0; index < objects.size(); ++index) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(index + 1) + " 0 obj\n" + objects.at(index) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace nvl::testing
