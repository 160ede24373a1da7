#pragma once

// Readable failure messages for the Qt and vocabulary values compared in the library tests.

#include "library/Language.h"
#include "library/Shelf.h"
#include "platform/Url.h"

#include <QDateTime>
#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &time, std::ostream *out)
{
    *out << (time.isValid() ? time.toString(Qt::ISODateWithMs).toStdString() : std::string("(invalid date)"));
}

namespace nvl {

inline void PrintTo(Language language, std::ostream *out)
{
    *out << raw(language).toStdString();
}

inline void PrintTo(Shelf shelf, std::ostream *out)
{
    *out << raw(shelf).toStdString();
}

inline void PrintTo(const Url &url, std::ostream *out)
{
    *out << '<' << url.text().toStdString() << '>';
}

} // namespace nvl
