#include "library/ReaderMatches.h"

#include "library/SearchCancellationScope.h"

#include <QString>
#include <new>
#include <sqlite3.h>

namespace nvl::detail {

namespace {

QString argumentText(sqlite3_value *value)
{
    const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QString::fromUtf8(utf8, sqlite3_value_bytes(value));
}

bool matches(int argc, sqlite3_value **argv)
{
    // Checked for every row, so that a search that was replaced rejects the rest of
    // the table quickly instead of finishing its scan.
    if (argc < 2 || isSearchCancelled())
        return false;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return false;

    const QString text = argumentText(argv[0]).normalized(QString::NormalizationForm_C).toLower();
    for (int index = 1; index < argc; ++index) {
        if (sqlite3_value_type(argv[index]) == SQLITE_NULL || !text.contains(argumentText(argv[index])))
            return false;
    }
    return true;
}

void readerMatches(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // No exception may unwind through SQLite's C frames: a failed allocation is
    // reported to SQLite, which fails the step.
    try {
        sqlite3_result_int(context, matches(argc, argv) ? 1 : 0);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

bool registerReaderMatches(sqlite3 *db)
{
    return sqlite3_create_function_v2(db, "reader_matches", -1, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, readerMatches,
               nullptr, nullptr, nullptr)
        == SQLITE_OK;
}

} // namespace nvl::detail
