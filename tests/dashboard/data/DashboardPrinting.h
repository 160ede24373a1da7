/*
 * Gives GoogleTest PrintTo overloads for three Qt types. A string prints in quotes, so empty text
 * and stray spaces show, and dates print as ISO text or, when invalid, as one fixed text.
 */
#pragma once

// Readable failure messages for the values the dashboard data tests compare.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &time, std::ostream *out)
{
    *out << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid date)"));
}

inline void PrintTo(const QDate &date, std::ostream *out)
{
    *out << (date.isValid() ? date.toString(Qt::ISODate).toStdString() : std::string("(invalid date)"));
}
