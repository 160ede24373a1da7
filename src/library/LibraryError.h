#pragma once

#include <QString>

#include <exception>

namespace nvl {

// The error of the library package, of library installation and of the published
// resources. what() is the fixed English description of the kind.
class LibraryError : public std::exception
{
public:
    enum class Kind { open, format, corrupt, unavailable, older };

    explicit LibraryError(Kind kind) : m_kind(kind) { }

    Kind kind() const { return m_kind; }
    const char *what() const noexcept override;
    QString errorDescription() const;

    static const char *description(Kind kind);

    bool operator==(const LibraryError &other) const { return m_kind == other.m_kind; }

private:
    Kind m_kind;
};

} // namespace nvl
