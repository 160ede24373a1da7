#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace nvl {

// The public sections of the three websites: site id → section key → the section's
// (Chinese) title. Keys are compared exactly; a key may stand for different sections on
// different websites ("about", "research"), so a title is looked up by website first.
const QHash<QString, QHash<QString, QString>> &publicSections();

// The Chinese names of languages in the snapshot's "languages" rows → language code
// ("英语" → "en"). Any other label, a code included, has no entry.
const QHash<QString, QString> &languageCodes();

// The one calendar of the dashboard data: the proleptic Gregorian calendar in UTC.
// Every date the dashboard computes goes through it, never through local time, so no
// result depends on the user's time zone.
class UtcCalendar
{
public:
    // The UTC day of an instant.
    QDate date(const QDateTime &instant) const { return instant.toUTC().date(); }
    // 00:00:00 UTC of `date`.
    QDateTime startOfDay(QDate date) const { return QDateTime(date, QTime(0, 0), Qt::UTC); }
    // The whole days from the UTC day of `from` to that of `to` (negative when `to` is earlier).
    qint64 daysBetween(const QDateTime &from, const QDateTime &to) const { return date(from).daysTo(date(to)); }
    // 00:00:00 UTC of the first day of the instant's month.
    QDateTime startOfMonth(const QDateTime &instant) const;
    // The same instant `months` calendar months later (earlier when negative); a day
    // beyond the end of the month becomes its last day.
    QDateTime addMonths(const QDateTime &instant, int months) const { return instant.toUTC().addMonths(months); }
};

const UtcCalendar &utcCalendar();

} // namespace nvl
