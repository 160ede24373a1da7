#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Produced PDF files on disk, read back with the command-line tools the tests use
// (qpdf, pdftotext, pdffonts, pdfimages, pdftoppm).
namespace nvl::testing {

using namespace Qt::StringLiterals;

inline QString screensDirectory()
{
    QString folder = qEnvironmentVariable("NVL_SCREENS_DIR");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + u"/../screens"_s;
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

struct ToolResult
{
    int exitCode = -1;
    QString output;
};

inline ToolResult runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

// A produced file on disk for the command-line tools, checked by qpdf on the way.
class WrittenPDF
{
public:
    explicit WrittenPDF(const QByteArray &bytes)
    {
        m_path = m_folder.filePath(u"article.pdf"_s);
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    const QString &path() const { return m_path; }
    // Exit code 0: no errors and no warnings (3 would be warnings only).
    int qpdfCheck() const { return runTool(u"qpdf"_s, {u"--check"_s, m_path}).exitCode; }
    int pages() const { return runTool(u"qpdf"_s, {u"--show-npages"_s, m_path}).output.trimmed().toInt(); }
    QString text() const { return runTool(u"pdftotext"_s, {m_path, u"-"_s}).output; }
    QString text(int page) const
    {
        return runTool(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), m_path, u"-"_s})
            .output;
    }
    QString fonts() const { return runTool(u"pdffonts"_s, {m_path}).output; }
    // The right edge of the last word of `page` that is exactly `word`, from pdftotext's
    // word boxes (top-left origin, points).
    double wordRightEdge(int page, const QString &word) const
    {
        const QString boxes = runTool(u"pdftotext"_s,
            {u"-bbox"_s, u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), m_path, u"-"_s})
                                  .output;
        const QRegularExpression pattern(
            u"xMax=\"([0-9.]+)\"[^>]*>"_s + QRegularExpression::escape(word) + u"</word>"_s);
        double edge = -1;
        for (const auto &match : pattern.globalMatch(boxes))
            edge = match.captured(1).toDouble();
        return edge;
    }

    int imageCount() const
    {
        const QStringList lines = runTool(u"pdfimages"_s, {u"-list"_s, m_path}).output.split(u'\n', Qt::SkipEmptyParts);
        // Two header lines, then one line per image (a soft mask counts as its own line).
        return int(lines.size()) - 2;
    }

private:
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace nvl::testing
