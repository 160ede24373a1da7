#pragma once

#include "dashboard/data/DesktopDashboardCountRow.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>

namespace nvl {

// The public analytics snapshot of the author's three websites, as the publishing job
// writes it: one record per object of the document, each field named as its key and
// declared in the document's order. Optional keys are optional fields: a missing and a
// null key are both absent, and an absent number was not reported (never 0). A list or
// map that may be missing keeps absent apart from empty.
//
// A snapshot comes only from decode(), which reads the document strictly and accepts
// it only as a whole, after every rule of its validity test held.
struct DesktopDashboardSnapshot
{
    // The reporting period, first and last day included ("2026-03-01").
    struct Range
    {
        QString start {};
        QString end {};

        bool operator==(const Range &) const = default;
    };

    // Totals of a site over the period, or of one month. Every field may be absent.
    struct Metrics
    {
        std::optional<qint64> views {};
        // Users of different websites or months are added without de-duplication.
        std::optional<qint64> activeUsers {};
        std::optional<qint64> sessions {};
        std::optional<qint64> events {};
        std::optional<qint64> engagedSessions {};
        // Engaged sessions per session, 0 … 1 (not a percentage).
        std::optional<double> engagementRate {};
        std::optional<double> averageEngagementSeconds {};

        bool operator==(const Metrics &) const = default;

        // Every count in 0 … 2^53 − 1, the rate in 0 … 1, the average finite and ≥ 0, and
        // engaged sessions not above sessions when both are present.
        bool isValid() const;

        // Combines records field by field, in list order: counts with sum() (absent when
        // any input lacks one), the rate recomputed from the combined counts, the average
        // weighted by sessions. The inputs are not changed.
        static Metrics aggregate(const QList<Metrics> &records);
    };

    struct Site
    {
        // One day of the period that has data; days without data may be missing.
        struct Day
        {
            QString date {};
            std::optional<qint64> sessions {};
            std::optional<qint64> views {};

            bool operator==(const Day &) const = default;
        };

        struct Page
        {
            // At most 4,096 characters in an accepted snapshot.
            QString path {};
            // Not limited.
            QString title {};
            std::optional<qint64> views {};

            bool operator==(const Page &) const = default;
        };

        // The website or one of its apps, under a terminal key ("web", "iphone", "macos",
        // "android", "windows").
        struct TerminalData
        {
            // "ready"; for the apps also "no_data" or "pending_setup".
            QString status {};
            std::optional<qint64> sessions {};
            std::optional<qint64> views {};

            bool operator==(const TerminalData &) const = default;
        };

        // "asset", "union" or "personal".
        QString id {};
        // The website's host name, as configured for its id.
        QString domain {};
        QString status {};
        QString timeZone {};
        // The source's totals over the period; not recomputed from the rows.
        Metrics metrics {};
        std::optional<QList<Day>> daily {};
        std::optional<QList<Page>> pages {};
        std::optional<QList<DesktopDashboardCountRow>> sources {};
        std::optional<QList<DesktopDashboardCountRow>> countries {};
        std::optional<QList<DesktopDashboardCountRow>> devices {};
        std::optional<QList<DesktopDashboardCountRow>> languages {};
        std::optional<QList<DesktopDashboardCountRow>> events {};
        // The quality flags ("subjectToThresholding", "dataLossFromOtherRow", "sampled",
        // "truncated"), and any further members the source gave.
        QMap<QString, bool> dataQuality {};
        std::optional<QMap<QString, TerminalData>> terminals {};

        bool operator==(const Site &) const = default;
    };

    // Monthly totals of each website since January 2020.
    struct History
    {
        struct Platform
        {
            struct Record
            {
                // "2024-02".
                QString month {};
                Metrics metrics {};
                QMap<QString, bool> dataQuality {};

                bool operator==(const Record &) const = default;
            };

            QString id {};
            QList<Record> months {};

            bool operator==(const Platform &) const = default;
        };

        // "2020-01-01".
        QString start {};
        // The same text as the period's end.
        QString end {};
        QList<Platform> sites {};

        bool operator==(const History &) const = default;
    };

    // The one error of a document that can be read but not believed: an unreadable
    // "generatedAt" or a broken rule. It carries no message; which copy is used instead
    // is the loader's decision.
    class InvalidSnapshot : public std::exception
    {
    public:
        enum class Kind { malformed };

        explicit InvalidSnapshot(Kind kind = Kind::malformed)
            : m_kind(kind)
        {
        }

        Kind kind() const { return m_kind; }
        const char *what() const noexcept override;

        bool operator==(const InvalidSnapshot &other) const { return m_kind == other.m_kind; }

    private:
        Kind m_kind;
    };

    qint64 schemaVersion = 0;
    QString source {};
    QString connectionStatus {};
    Range dateRange {};
    // An instant in UTC.
    QDateTime generatedAt {};
    QString timeZone {};
    QList<Site> sites {};
    std::optional<History> monthlyHistory {};

    bool operator==(const DesktopDashboardSnapshot &) const = default;

    // Reads a document and applies its validity test as a whole. Throws json::JsonError
    // when the bytes are not a document of the layout (not JSON, not an object at the top,
    // a required key missing or null, a value of another type, an integer that does not
    // fit 64 bits), and InvalidSnapshot when "generatedAt" cannot be read or a rule fails.
    // Nothing is logged, and no part of a refused document is ever returned.
    static DesktopDashboardSnapshot decode(const QByteArray &bytes);

    // The validity test: every rule holds.
    bool isValid() const;

    // The three site ids, in the order websites are reported, charted and listed.
    static const QStringList &siteOrder();
    // The content-language columns: the seven interface languages, then "other".
    static const QStringList &languageOrder();
};

// 00:00:00 UTC of the day a text names, written as four, two and two characters joined by
// "-" ("2024-02-29"), each a base-10 integer with an optional sign; nothing for a date
// that does not exist (2023-02-29, 2024-13-01) or a year before 1.
std::optional<QDateTime> day(QStringView text);

inline size_t qHash(DesktopDashboardSnapshot::InvalidSnapshot error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error.kind()), seed);
}

} // namespace nvl
