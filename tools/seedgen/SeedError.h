#pragma once

#include <QString>
#include <stdexcept>

namespace nvl::seed {

// A fault in the seed sources. It always names the file, so a broken source stops
// the build with a message that says where to look.
class SeedError : public std::runtime_error
{
public:
    SeedError(const QString &file, const QString &problem)
        : std::runtime_error(QString(file + QStringLiteral(": ") + problem).toStdString())
        , m_file(file)
        , m_problem(problem)
    {
    }

    const QString &file() const { return m_file; }
    const QString &problem() const { return m_problem; }

private:
    QString m_file;
    QString m_problem;
};

} // namespace nvl::seed
