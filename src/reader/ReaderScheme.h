#pragma once

#include <QByteArray>
#include <QString>

namespace nvl::ReaderScheme {

// The private scheme every reader page and its images are served under.
inline const QByteArray name = QByteArrayLiteral("nvl");

// Registers "nvl" with the web engine as a secure, local scheme with a host. It must
// run once in main(), before the application object exists; later calls do nothing.
void registerScheme();

} // namespace nvl::ReaderScheme
