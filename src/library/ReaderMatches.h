#pragma once

struct sqlite3;

namespace nvl::detail {

// Registers the SQL function reader_matches(text, term1, term2, …) on a connection:
// 1 when every term occurs in the text after the text is composed (NFC) and
// lower-cased, else 0. The terms are compared as given (the caller binds them
// already composed and lower-cased). A NULL text or term, fewer than two arguments,
// or a cancelled search on the calling thread (SearchCancellationScope) give 0.
//
// Registered direct-only, so the package's own schema (views, triggers) cannot call it.
// Returns whether SQLite accepted the registration.
bool registerReaderMatches(sqlite3 *db);

} // namespace nvl::detail
