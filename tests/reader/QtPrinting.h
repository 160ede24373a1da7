#pragma once

// Readable failure messages for the Qt values compared in the reader tests.

#include <QString>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
