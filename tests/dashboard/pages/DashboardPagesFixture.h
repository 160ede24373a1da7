#pragma once

#include "dashboard/SnapshotDocuments.h"
#include "dashboard/data/DesktopDashboardCancelled.h"
#include "dashboard/data/DesktopDashboardResult.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/pages/DesktopDashboardContentView.h"
#include "library/Site.h"
#include "support/TaskOutcome.h"

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QWidget>
#include <exception>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <stdexcept>

namespace nvl::testing {

inline snapshots::SiteHosts snapshotHosts()
{
    return {assetWebsiteHost(), unionWebsiteHost(), websiteHost()};
}

// valid-min decoded: sites listed personal, asset, union.
inline const DesktopDashboardSnapshot &validMinSnapshot()
{
    static const DesktopDashboardSnapshot snapshot
        = DesktopDashboardSnapshot::decode(snapshots::validMin(snapshotHosts()));
    return snapshot;
}

// The typical snapshot decoded, as the screenshots show it.
inline const DesktopDashboardSnapshot &typicalSnapshot()
{
    static const DesktopDashboardSnapshot snapshot
        = DesktopDashboardSnapshot::decode(snapshots::typical(snapshotHosts()));
    return snapshot;
}

// The typical document with `countries` (name and value) as the websites' country rows:
// website k has each row at its value / (k + 1), and lacks the rows i with (i + k) % 4 == 3
// and the row named `leftOut`.
inline QJsonObject documentWithCountries(const QList<std::pair<QString, int>> &countries, const QString &leftOut = {})
{
    QJsonObject document = QJsonDocument::fromJson(snapshots::typical(snapshotHosts())).object();
    const qsizetype sites = document.value(QStringLiteral("sites")).toArray().size();
    for (qsizetype site = 0; site < sites; ++site) {
        QJsonArray rows;
        for (qsizetype i = 0; i < countries.size(); ++i) {
            if ((i + site) % 4 == 3 || countries.at(i).first == leftOut)
                continue;
            rows.append(QJsonObject {{QStringLiteral("label"), countries.at(i).first},
                {QStringLiteral("value"), countries.at(i).second / int(site + 1)}});
        }
        snapshots::setAt(document, QStringLiteral("sites/%1/countries").arg(site), rows);
    }
    return document;
}

inline DesktopDashboardSnapshot snapshotWithCountries(
    const QList<std::pair<QString, int>> &countries, const QString &leftOut = {})
{
    return DesktopDashboardSnapshot::decode(snapshots::toDocument(documentWithCountries(countries, leftOut)));
}

// The typical snapshot as a reader's would be: real countries the shipped geometry places,
// long names among them and one row it cannot place, and each website's pages at the
// paths of its sections in every content language, from a few views to many, so that the
// treemap has large and small tiles and the language matrix every column.
inline DesktopDashboardSnapshot readerSnapshot()
{
    QJsonObject document
        = documentWithCountries({{QStringLiteral("United States"), 4200}, {QStringLiteral("Japan"), 3800},
            {QStringLiteral("中国"), 3000}, {QStringLiteral("Bosnia and Herzegovina"), 1500},
            {QStringLiteral("United Kingdom"), 1200}, {QStringLiteral("Saint Vincent and the Grenadines"), 900},
            {QStringLiteral("Thailand"), 600}, {QStringLiteral("Democratic Republic of the Congo"), 400},
            {QStringLiteral("Brazil"), 250}, {QStringLiteral("(not set)"), 100}});
    const QList<std::pair<QString, QStringList>> sections {
        {QStringLiteral("asset"),
            {QStringLiteral("bitcoin"), QStringLiteral("gold"), QStringLiteral("governance"), QStringLiteral("qrv"),
                QStringLiteral("post-investment")}},
        {QStringLiteral("union"),
            {QStringLiteral("research"), QStringLiteral("services"), QStringLiteral("community"),
                QStringLiteral("knowledge")}},
        {QStringLiteral("personal"),
            {QStringLiteral("blog"), QStringLiteral("meditation"), QStringLiteral("journal"), QStringLiteral("papers"),
                QStringLiteral("books"), QStringLiteral("tools")}},
    };
    const QStringList languages {QStringLiteral("zh"), QStringLiteral("en"), QStringLiteral("ja"), QStringLiteral("ko"),
        QStringLiteral("th"), QStringLiteral("vi"), QStringLiteral("id"), QString()};
    const QJsonArray sites = document.value(QStringLiteral("sites")).toArray();
    for (qsizetype site = 0; site < sites.size(); ++site) {
        const QString id = sites.at(site).toObject().value(QStringLiteral("id")).toString();
        QJsonArray pages;
        int views = 60000;
        for (const auto &[owner, keys] : sections) {
            if (owner != id)
                continue;
            for (const QString &key : keys) {
                for (const QString &language : languages) {
                    const QString path = (language.isEmpty() ? QString() : u'/' + language) + u'/' + key + u'/';
                    pages.append(QJsonObject {{QStringLiteral("path"), path}, {QStringLiteral("title"), key},
                        {QStringLiteral("views"), views}});
                    views = views * 5 / 6 + 7;
                }
            }
        }
        snapshots::setAt(document, QStringLiteral("sites/%1/pages").arg(site), pages);
    }
    return DesktopDashboardSnapshot::decode(snapshots::toDocument(document));
}

inline DesktopDashboardResult resultOf(DesktopDashboardSnapshot snapshot, bool cached = false, bool fallback = false,
    DesktopDashboardNode node = DesktopDashboardNode::hongKong)
{
    return DesktopDashboardResult {
        .snapshot = std::move(snapshot), .node = node, .cached = cached, .fallback = fallback};
}

// One load the fake loader has been asked for, settled by the test.
class PendingLoad final : public QObject
{
    Q_OBJECT

public:
    std::stop_token stop;
    std::optional<DesktopDashboardResult> result;
    std::exception_ptr error;
    bool settled = false;
    // The loader has handed its outcome on; the screen takes it up on the same call.
    bool delivered = false;
    // Hands the result over even after its stop was requested (a late outcome).
    bool ignoresStop = false;

    void succeed(DesktopDashboardResult value)
    {
        result = std::move(value);
        settle();
    }
    void fail(std::exception_ptr failure)
    {
        error = std::move(failure);
        settle();
    }

Q_SIGNALS:
    void done();

private:
    void settle()
    {
        settled = true;
        Q_EMIT done();
    }
};

// A loader that answers at once with `immediate` when it is set, else holds each request
// until the test settles it.
class FakeLoader
{
public:
    std::optional<DesktopDashboardResult> immediate;
    QList<std::shared_ptr<PendingLoad>> requests;

    DesktopDashboardLoader loader()
    {
        return [this](std::stop_token stop) {
            auto load = std::make_shared<PendingLoad>();
            load->stop = stop;
            if (immediate)
                load->succeed(*immediate);
            requests.append(load);
            return run(load);
        };
    }

    std::shared_ptr<PendingLoad> last() const { return requests.isEmpty() ? nullptr : requests.last(); }

private:
    // A free coroutine over its own shared state: it outlives the loader and the screen.
    static QCoro::Task<DesktopDashboardResult> run(std::shared_ptr<PendingLoad> load)
    {
        if (!load->settled)
            co_await qCoro(load.get(), &PendingLoad::done);
        load->delivered = true;
        if (load->stop.stop_requested() && !load->ignoresStop)
            throw DesktopDashboardCancelled();
        if (load->error)
            std::rethrow_exception(load->error);
        co_return *load->result;
    }
};

// Waits until the screen has taken up its loader's outcome (a loaded result is taken once
// its report has been built off the window's thread) and has laid out what it built.
inline bool loadSettled(const DesktopDashboardContentView &view)
{
    const bool settled = spinUntil([&] { return !view.isLoading(); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return settled;
}

// Settles `load` and waits until the screen has been handed its outcome and, unless the load
// was stopped meanwhile, has taken it up.
inline void deliver(const DesktopDashboardContentView &view, PendingLoad &load, DesktopDashboardResult result)
{
    load.succeed(std::move(result));
    EXPECT_TRUE(spinUntil([&] { return load.delivered && (load.stop.stop_requested() || !view.isLoading()); }))
        << "the loader never handed its result on";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

inline void deliverError(PendingLoad &load, std::exception_ptr error)
{
    load.fail(std::move(error));
    EXPECT_TRUE(spinUntil([&] { return load.delivered; })) << "the loader never handed its error on";
}

inline std::exception_ptr cannotLoad()
{
    return std::make_exception_ptr(DesktopDashboardUnavailable());
}

} // namespace nvl::testing
