#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace nvl::bench {

// The two queries of the full package check (SQLite's quick check and the count of
// entries with a title and a body) on a raw read-only connection that maps the file as
// the product's connection does: the floor of the benchmarks that open a package with
// the full check. Throws std::runtime_error when the package fails the quick check or
// counts another number than `expectedEntries`.
void checkPackagePlainly(const QByteArray &path, qint64 expectedEntries);

} // namespace nvl::bench
