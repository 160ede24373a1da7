#include "SkillTestSupport.h"
#include "skills/SkillManual.h"
#include "support/ChildProcess.h"
#include "support/FakeTransport.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"
#include "support/TaskOutcome.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QPdfDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

using namespace nvl;
using namespace nvl::testing;
using namespace Qt::StringLiterals;

namespace {

// A PDF of `objects` (numbered from 1; the first is the catalogue) with a correct
// cross-reference table, and a comment line of `padding` bytes after the header.
QByteArray pdfOfObjects(const QList<QByteArray> &objects, qint64 padding = 0)
{
    QByteArray pdf = "%PDF-1.4\n";
    if (padding > 0)
        pdf += '%' + QByteArray(padding - 2, 'x') + '\n';
    QList<qint64> offsets;
    for (const QByteArray &body : objects) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    const qint64 xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qint64 offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

const QByteArray catalog = "<< /Type /Catalog /Pages 2 0 R >>";

QByteArray pageObject(int parent)
{
    return "<< /Type /Page /Parent " + QByteArray::number(parent) + " 0 R /MediaBox [0 0 200 200] /Resources << >> >>";
}

// A PDF written object by object with a correct cross-reference table. `pageCount` pages
// (zero gives an empty page tree); `totalBytes`, when given, is reached exactly with a
// comment line after the header, so the document stays readable at any size.
QByteArray pdfDocument(int pageCount, qint64 totalBytes = 0)
{
    const auto build = [pageCount](qint64 padding) {
        QByteArray kids;
        for (int page = 0; page < pageCount; ++page)
            kids += QByteArray::number(3 + page) + " 0 R ";
        QList<QByteArray> objects {
            catalog, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pageCount) + " >>"};
        for (int page = 0; page < pageCount; ++page)
            objects.append(pageObject(2));
        return pdfOfObjects(objects, padding);
    };
    QByteArray pdf = build(0);
    if (totalBytes <= 0)
        return pdf;
    // The padding moves the cross-reference table, whose offset may gain a digit: settle.
    qint64 padding = totalBytes - pdf.size();
    for (int round = 0; round < 4 && pdf.size() != totalBytes; ++round) {
        pdf = build(padding);
        padding += totalBytes - pdf.size();
    }
    EXPECT_EQ(pdf.size(), totalBytes) << "the padded PDF did not come out at the asked size";
    return pdf;
}

// One page below `levels` page-tree nodes, each the only kid of the one above.
QByteArray nestedPageTree(int levels)
{
    QList<QByteArray> objects {catalog};
    for (int level = 1; level <= levels; ++level) {
        const int number = level + 1;
        const QByteArray parent = level == 1 ? QByteArray() : " /Parent " + QByteArray::number(number - 1) + " 0 R";
        objects.append("<< /Type /Pages" + parent + " /Kids [" + QByteArray::number(number + 1) + " 0 R] /Count 1 >>");
    }
    objects.append(pageObject(levels + 1));
    return pdfOfObjects(objects);
}

// One object of a PDF written with its own number and generation.
struct WrittenObject
{
    int number;
    int generation;
    QByteArray body;
};

// A PDF whose first section holds `objects`, followed, when `update` is not empty, by an
// incremental update that writes those objects again; each section with its own
// cross-reference table, one subsection per object, giving each object the generation
// it is written with.
QByteArray pdfWithUpdate(const QList<WrittenObject> &objects, const QList<WrittenObject> &update = {})
{
    QByteArray pdf = "%PDF-1.4\n";
    int size = 1;
    std::optional<qint64> previous;
    for (const QList<WrittenObject> &section : {objects, update}) {
        if (section.isEmpty())
            continue;
        QByteArray entries = previous ? QByteArray() : QByteArray("0 1\n0000000000 65535 f \n");
        for (const WrittenObject &object : section) {
            const QByteArray number = QByteArray::number(object.number);
            const QByteArray generation = QByteArray::number(object.generation);
            entries += number + " 1\n" + QByteArray::number(pdf.size()).rightJustified(10, '0') + ' '
                + generation.rightJustified(5, '0') + " n \n";
            pdf += number + ' ' + generation + " obj\n" + object.body + "\nendobj\n";
            size = std::max(size, object.number + 1);
        }
        const qint64 xref = pdf.size();
        pdf += "xref\n" + entries + "trailer\n<< /Size " + QByteArray::number(size) + " /Root 1 0 R"
            + (previous ? " /Prev " + QByteArray::number(*previous) : QByteArray()) + " >>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
        previous = xref;
    }
    return pdf;
}

// The child that checks one manual: prints "refused" when verification refuses the file
// named by its argument, else "pages " + the page count of the reader's copy as the PDF
// reader opens it (after checking that verification hands back the bytes unchanged).
int checkManualChild(const QStringList &arguments)
{
    QFile file(arguments.value(0));
    if (!file.open(QIODevice::ReadOnly))
        return 3;
    const QByteArray data = file.readAll();
    QByteArray copy;
    try {
        if (SkillManual::verified(data) != data)
            return 4;
        copy = SkillManual::readerCopy(data);
    } catch (const UpdateError &) {
        std::fputs("refused", stdout);
        return 0;
    }
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    std::printf("pages %d", document.pageCount());
    return 0;
}

[[maybe_unused]] const bool checkManualRegistered = registerChild(u"check-manual"_s, checkManualChild);

const char *const manualTarget = "/skills/manuals/mind-mapping-guide-v1.0.pdf";

TEST(SkillManual, AllowsOnlyManualsOfTheWebsite)
{
    const struct
    {
        const char *name;
        const char *manual;
        const char *page;
        bool allowed;
    } cases[] = {
        {"manual of a skill page", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", true},
        {"three-part version", "https://{host}/skills/manuals/mind-mapping-guide-v2.3.1.pdf",
            "https://{host}/en/skills/mind-mapping/", true},
        {"page anywhere on the website", "https://{host}/skills/manuals/x-guide-v10.20.pdf", "https://{host}/", true},

        {"version without a dot", "https://{host}/skills/manuals/mind-mapping-guide-v1.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"empty version part", "https://{host}/skills/manuals/mind-mapping-guide-v1..0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"upper-case Guide", "https://{host}/skills/manuals/mind-mapping-Guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"upper-case PDF", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.PDF",
            "https://{host}/en/skills/mind-mapping/", false},
        {"no slug", "https://{host}/skills/manuals/guide-v1.0.pdf", "https://{host}/en/skills/mind-mapping/", false},
        {"doubled hyphen in slug", "https://{host}/skills/manuals/mind--mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"sub-folder", "https://{host}/skills/manuals/en/mind-mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"percent escape of a letter", "https://{host}/skills/manuals/%6Dind-mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"query", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf?download=1",
            "https://{host}/en/skills/mind-mapping/", false},
        {"empty query", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf?",
            "https://{host}/en/skills/mind-mapping/", false},
        {"fragment", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf#page=2",
            "https://{host}/en/skills/mind-mapping/", false},
        {"empty fragment", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf#",
            "https://{host}/en/skills/mind-mapping/", false},
        {"manual on the www alias", "https://www.{host}/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"manual on plain http", "http://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"manual with a port", "https://{host}:443/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "https://{host}/en/skills/mind-mapping/", false},
        {"page on the www alias", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "https://www.{host}/en/skills/mind-mapping/", false},
        {"page on another host", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "https://example.com/en/skills/mind-mapping/", false},
        {"page on plain http", "https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf",
            "http://{host}/en/skills/mind-mapping/", false},
        {"relative manual", "/skills/manuals/mind-mapping-guide-v1.0.pdf", "https://{host}/en/skills/mind-mapping/",
            false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(SkillManual::isAllowed(siteUrl(test.manual), siteUrl(test.page)), test.allowed)
            << "manual " << onSite(test.manual).toStdString() << " from " << onSite(test.page).toStdString();
    }
}

TEST(SkillManual, VerifiesSizeSignatureAndPages)
{
    const QByteArray onePage = pdfDocument(1);
    const QByteArray threePages = pdfDocument(3);
    const struct
    {
        const char *name;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"one page", onePage, true},
        {"three pages", threePages, true},
        {"no pages", pdfDocument(0), false},
        {"signature, then no document", "%PDF-1.7\nthis is not a document\n%%EOF\n", false},
        {"signature alone", "%PDF-", false},
        {"empty body", QByteArray(), false},
        {"document behind a leading space", ' ' + onePage, false},
        {"lower-case signature", "%pdf-" + onePage.sliced(5), false},
        {"cut in half", onePage.first(onePage.size() / 2), false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        if (test.accepted) {
            QByteArray result;
            EXPECT_NO_THROW(result = SkillManual::verified(test.data));
            EXPECT_EQ(result, test.data);
        } else {
            EXPECT_EQ(kindName(updateErrorOf([&] { SkillManual::verified(test.data); })), "integrity");
        }
    }
}

TEST(SkillManual, VerifiesOnlyPageTreesThatEnd)
{
    // Thirty levels whose nodes list the next one twice: one shared branch at each level,
    // a billion paths to the three pages at the bottom.
    QList<QByteArray> sharedBranches {catalog};
    for (int level = 0; level < 30; ++level) {
        const QByteArray next = QByteArray::number(level + 3);
        sharedBranches.append("<< /Type /Pages /Kids [" + next + " 0 R " + next + " 0 R] >>");
    }
    const int bottom = int(sharedBranches.size()) + 1;
    sharedBranches.append("<< /Type /Pages /Kids [" + QByteArray::number(bottom + 1) + " 0 R "
        + QByteArray::number(bottom + 2) + " 0 R] >>");
    sharedBranches << pageObject(bottom) << pageObject(bottom);

    // The same through lists of kids written apart, each listed twice by branches written in
    // place inside the list above it.
    QList<QByteArray> sharedKids {catalog, "<< /Type /Pages /Kids 3 0 R >>"};
    for (int level = 0; level < 30; ++level) {
        const QByteArray next = "<< /Type /Pages /Kids " + QByteArray::number(level + 4) + " 0 R >>";
        sharedKids.append('[' + next + ' ' + next + ']');
    }
    // The last list holds the one page, the object after it.
    sharedKids.append('[' + QByteArray::number(sharedKids.size() + 2) + " 0 R]");
    sharedKids.append(pageObject(2));

    const struct
    {
        const char *name;
        QByteArray data;
        bool accepted;
    } cases[] = {
        {"page tree that lists itself as a kid",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids [2 0 R] /Count 1 >>", pageObject(2)}), false},
        {"page tree whose kid lists it again",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Pages /Parent 2 0 R /Kids [2 0 R] /Count 1 >>"}),
            false},
        {"page among its own kids",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /Kids [2 0 R] /MediaBox [0 0 200 200] >>"}),
            false},
        {"branches shared between parents", pdfOfObjects(sharedBranches), false},
        {"kids shared by branches written in place", pdfOfObjects(sharedKids), false},
        {"page tree nested 1,025 levels", nestedPageTree(1025), false},
        {"page tree nested 100,000 levels", nestedPageTree(100000), false},
        {"page tree nested 513 levels", nestedPageTree(513), false},
        {"page tree nested 512 levels", nestedPageTree(512), true},
        {"one page listed twice",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>", pageObject(2)}), true},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(kindName(updateErrorOf([&] { SkillManual::verified(test.data); })),
            test.accepted ? "no UpdateError" : "integrity");
    }
}

// Files of a few hundred bytes that qpdf and the PDF reader read differently: the reader
// takes an object by its number whatever generation a reference names, and follows kids
// written as a bare reference, where qpdf does neither. Handed to the reader as they
// stand, each sends it round a loop from which it never returns. Each file is checked in
// a process of its own, so that a check that does not end fails the test at a deadline
// instead of holding up the run.
TEST(SkillManual, ChecksEndWhereTheReaderReadsObjectsOtherwise)
{
    const QByteArray incrementalCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
    const struct
    {
        const char *name;
        QByteArray data;
        const char *outcome;
    } cases[] = {
        // qpdf reads "2 0 R" as nothing, the reader as the node itself, listed twice.
        {"node of generation 1 listing itself as 2 0 R",
            pdfWithUpdate({{1, 0, "<< /Type /Catalog /Pages 2 1 R >>"},
                {2, 1, "<< /Type /Pages /Kids [2 0 R 2 0 R 3 0 R] /Count 1 >>"},
                {3, 0, "<< /Type /Page /Parent 2 1 R /MediaBox [0 0 200 200] >>"}}),
            "refused"},
        // qpdf reads "2 0 R" as the first node with its one page; the reader takes the
        // update's node 2 of generation 1, which lists itself twice.
        {"update giving the root node generation 1 and itself as kids",
            pdfWithUpdate({{1, 0, incrementalCatalog}, {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                              {3, 0, pageObject(2)}},
                {{2, 1, "<< /Type /Pages /Kids [2 0 R 2 0 R] /Count 2 >>"}}),
            "pages 1"},
        {"kids written as a bare reference to the node itself",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids 2 0 R /Count 1 >>"}), "refused"},
        {"two nodes naming each other as bare kids",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids 3 0 R /Count 1 >>",
                "<< /Type /Pages /Parent 2 0 R /Kids 2 0 R /Count 1 >>"}),
            "refused"},
        {"bare kids naming a page", pdfOfObjects({catalog, "<< /Type /Pages /Kids 3 0 R /Count 1 >>", pageObject(2)}),
            "refused"},
        {"kids that name no object",
            pdfOfObjects({catalog, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", pageObject(2)}), "refused"},
        {"one page", pdfDocument(1), "pages 1"},
        {"three pages", pdfDocument(3), "pages 3"},
        {"kids as a list written apart",
            pdfOfObjects(
                {catalog, "<< /Type /Pages /Kids 3 0 R /Count 2 >>", "[4 0 R 5 0 R]", pageObject(2), pageObject(2)}),
            "pages 2"},
        {"one page updated to two",
            pdfWithUpdate({{1, 0, incrementalCatalog}, {2, 0, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
                              {3, 0, pageObject(2)}},
                {{2, 0, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>"}, {4, 0, pageObject(2)}}),
            "pages 2"},
    };

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::unique_ptr<QProcess>> children;
    for (const auto &test : cases) {
        const QString path = folder.filePath(QString::number(children.size()) + u".pdf"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(test.data) == test.data.size());
        file.close();
        children.push_back(std::make_unique<QProcess>());
        startChild(*children.back(), u"check-manual"_s, {path});
    }
    // Each check takes milliseconds; the deadline only keeps a hang from stalling the run.
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    for (size_t index = 0; index < children.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        QProcess &child = *children[index];
        if (!child.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 1)))) {
            child.kill();
            child.waitForFinished();
            ADD_FAILURE() << "the check did not end";
            continue;
        }
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        EXPECT_EQ(child.readAllStandardOutput().toStdString(), cases[index].outcome);
    }
}

TEST(SkillManual, VerifiesUpToExactlyTheManualLimit)
{
    const QByteArray atLimit = pdfDocument(1, SkillManual::maxBytes);
    ASSERT_EQ(atLimit.size(), SkillManual::maxBytes);
    EXPECT_EQ(kindName(updateErrorOf([&] { SkillManual::verified(atLimit); })), "no UpdateError");

    // The same readable document, one byte longer.
    const QByteArray overLimit = pdfDocument(1, SkillManual::maxBytes + 1);
    ASSERT_EQ(overLimit.size(), SkillManual::maxBytes + 1);
    EXPECT_EQ(kindName(updateErrorOf([&] { SkillManual::verified(overLimit); })), "integrity");
}

class SkillManualDownload : public ::testing::Test
{
protected:
    std::optional<UpdateError::Kind> errorKind(const TaskOutcome<QByteArray> &outcome)
    {
        if (!outcome.error)
            return std::nullopt;
        return updateErrorOf([&] { std::rethrow_exception(outcome.error); });
    }

    QTemporaryDir folder;
    FakeWebsite site;
    FakeTransport transport {site, folder.path()};
};

TEST_F(SkillManualDownload, ReturnsTheVerifiedManualAtTheLimit)
{
    const QByteArray manual = pdfDocument(1, SkillManual::maxBytes);
    site.put(manualTarget, manual, "application/pdf");
    const TaskOutcome<QByteArray> outcome = finish(
        SkillManual::download(siteUrl("https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf"), transport));
    ASSERT_TRUE(outcome.value.has_value()) << outcome.describe();
    EXPECT_EQ(outcome.value->size(), manual.size());
    EXPECT_TRUE(*outcome.value == manual);
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {manualTarget});
}

TEST_F(SkillManualDownload, TransportRefusesAManualOverTheLimit)
{
    site.put(manualTarget, pdfDocument(1, SkillManual::maxBytes + 1), "application/pdf");
    const TaskOutcome<QByteArray> outcome = finish(
        SkillManual::download(siteUrl("https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf"), transport));
    EXPECT_EQ(kindName(errorKind(outcome)), "invalid") << outcome.describe();
}

TEST_F(SkillManualDownload, BytesThatAreNoManualFailVerification)
{
    site.put(manualTarget, "%PDF-1.4\n<html>not found</html>", "application/pdf");
    const TaskOutcome<QByteArray> outcome = finish(
        SkillManual::download(siteUrl("https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf"), transport));
    EXPECT_EQ(kindName(errorKind(outcome)), "integrity") << outcome.describe();
}

TEST_F(SkillManualDownload, TransportErrorsPassThrough)
{
    const TaskOutcome<QByteArray> missing = finish(
        SkillManual::download(siteUrl("https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf"), transport));
    ASSERT_TRUE(missing.error) << missing.describe();
    try {
        std::rethrow_exception(missing.error);
    } catch (const UpdateError &error) {
        EXPECT_EQ(error, UpdateError::http(404));
    } catch (...) {
        ADD_FAILURE() << "expected UpdateError http 404, got " << missing.describe();
    }

    // Not official: the transport refuses before sending anything.
    site.clearRequests();
    const TaskOutcome<QByteArray> elsewhere = finish(
        SkillManual::download(siteUrl("https://www.{host}/skills/manuals/mind-mapping-guide-v1.0.pdf"), transport));
    EXPECT_EQ(kindName(errorKind(elsewhere)), "invalid") << elsewhere.describe();
    EXPECT_TRUE(site.requestedTargets().isEmpty());
}

TEST(SkillManualDefaultTransport, DownloadsThroughAWebsiteTransportOfItsOwn)
{
    FakeWebsite site;
    const QByteArray manual = pdfDocument(2);
    site.put(manualTarget, manual, "application/pdf");
    FakeWebsiteServer server(site);
    const auto defaults = server.installAsApplicationDefaults();

    const TaskOutcome<QByteArray> outcome
        = finish(SkillManual::download(siteUrl("https://{host}/skills/manuals/mind-mapping-guide-v1.0.pdf")));
    ASSERT_TRUE(outcome.value.has_value()) << outcome.describe();
    EXPECT_EQ(*outcome.value, manual);
}

} // namespace
