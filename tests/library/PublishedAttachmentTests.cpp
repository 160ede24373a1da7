/*
 * Checks which published Markdown and diagram files an article may offer, save or copy for
 * editing, and that bytes are accepted only when they match their record. The early tests work on
 * plain values: a well-formed attachment is built, one property is changed, and the answer is
 * compared. The later ones run fetch against a fake website, with an optional cache folder, and
 * drive the coroutine on a local event loop. An attachment needs a valid resource and the right
 * permission before any request, and the bytes must then pass the size, type, digest and content
 * checks. The fixture owns the website, the server and the application defaults, which are set up
 * and taken down in a fixed order.
 */
#include "QtPrinting.h"
#include "library/ArticleReadingDetails.h"
#include "library/DrawIOFile.h"
#include "library/Entry.h"
#include "library/LibraryError.h"
#include "library/PublishedAttachment.h"
#include "library/ReaderBytes.h"
#include "library/ReaderHTTP.h"
#include "library/ReaderResource.h"
#include "library/Site.h"
#include "support/FakeWebsite.h"
#include "support/FakeWebsiteServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

using Kind = PublishedAttachment::Kind;
using Permission = PublishedAttachment::Permission;

const QString markdownMIME = u"text/markdown"_s;
const QString drawioMIME = u"application/vnd.jgraph.mxfile"_s;
// Has the form of a lower-case hexadecimal SHA-256 digest without belonging to any bytes here. It
// serves tests that look only at the record; tests that check bytes replace it through announcing.
const QString someDigest = QString(64, u'c');

Url siteURL(const QString &path)
{
    // Plain concatenation: the path brings its own leading slash and may carry a query or
    // fragment, which the resource cases use.
    return Url(website().text() + path);
}

Entry entryIn(Language language)
{
    Entry entry;
    entry.key = {language, u"/journal/kyoto/"_s};
    entry.shelf = Shelf::journal;
    entry.url = siteURL(u'/' + raw(language) + u"/journal/kyoto/"_s);
    return entry;
}

// With its defaults this is a complete, publishable record with both permissions granted, so a
// test that changes one property knows what caused a refusal.
PublishedAttachment markdown(const QString &path = u"/en/journal/kyoto.md"_s, Language locale = Language::en,
    std::optional<QString> version = u"2026.1"_s)
{
    return {Kind::markdown, siteURL(path), locale, markdownMIME, 100, someDigest, version, Permission {true, true}};
}

PublishedAttachment diagram(const QString &path = u"/en/journal/kyoto/map.drawio"_s, Language locale = Language::en,
    std::optional<QString> version = u"2026.1"_s)
{
    return {Kind::drawio, siteURL(path), locale, drawioMIME, 100, someDigest, version, Permission {true, true}};
}

// An attachment that announces exactly these bytes.
PublishedAttachment announcing(PublishedAttachment attachment, const QByteArray &bytes)
{
    // Size and digest are taken from the same bytes, so both checks pass for them and a refusal
    // has to come from something else, such as the MIME type or the content.
    attachment.bytes = bytes.size();
    attachment.sha256 = ReaderBytes::digest(bytes);
    return attachment;
}

// Paths keep the order of the list and are joined by one space; an empty list gives an empty
// string. The expected texts can be written on one line because no path in these tests contains a
// space.
QString urls(const QList<PublishedAttachment> &attachments)
{
    QStringList texts;
    for (const PublishedAttachment &attachment : attachments)
        texts.append(attachment.url.url().path());
    return texts.join(u' ');
}

// The literal starts directly after the parenthesis because an XML declaration must stand at the
// very first byte of a document.
const QByteArray diagramFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<mxfile host="app.diagrams.net"><diagram id="d" name="Page-1"><mxGraphModel><root><mxCell id="0"/></root></mxGraphModel></diagram></mxfile>
)";

} // namespace

TEST(PublishedAttachmentResource, DescribesOnlyAPublishableFileOfItsKind)
{
    struct Case
    {
        const char *name;
        std::function<void(PublishedAttachment &)> change;
        bool hasResource;
    };
    const auto markdownCase = [](const char *name, std::function<void(PublishedAttachment &)> change, bool has) {
        return Case {name, std::move(change), has};
    };
    // The size limit is inclusive: 0x1000000 is 16,777,216 bytes and passes, while 16,777,217 does
    // not. Extension, MIME type and digest are compared in their exact lower-case form, and the
    // extension must end the path, so /en/kyoto.md/x fails although .md occurs in it.
    const Case markdownCases[] = {
        markdownCase(
            "well-formed Markdown", [](PublishedAttachment &) {}, true),
        markdownCase(
            "size at the limit", [](PublishedAttachment &a) { a.bytes = 0x1000000; }, true),
        markdownCase(
            "one byte over the limit", [](PublishedAttachment &a) { a.bytes = 0x1000001; }, false),
        markdownCase(
            "no size", [](PublishedAttachment &a) { a.bytes.reset(); }, false),
        markdownCase(
            "size 0", [](PublishedAttachment &a) { a.bytes = 0; }, false),
        markdownCase(
            "no digest", [](PublishedAttachment &a) { a.sha256.reset(); }, false),
        markdownCase(
            "upper-case digest", [](PublishedAttachment &a) { a.sha256 = QString(64, u'C'); }, false),
        markdownCase(
            "no version", [](PublishedAttachment &a) { a.version.reset(); }, false),
        markdownCase(
            "version beginning with a hyphen", [](PublishedAttachment &a) { a.version = u"-1"_s; }, false),
        markdownCase(
            "empty version", [](PublishedAttachment &a) { a.version = u""_s; }, false),
        markdownCase(
            "upper-case extension", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto.MD"_s); }, false),
        markdownCase(
            "longer extension", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto.mdx"_s); }, false),
        markdownCase(
            "no extension", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto"_s); }, false),
        markdownCase(
            "extension on a folder", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto.md/x"_s); }, false),
        markdownCase(
            "diagram extension", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto.drawio"_s); }, false),
        markdownCase(
            "MIME type with parameters", [](PublishedAttachment &a) { a.mimeType = u"text/markdown; charset=utf-8"_s; },
            false),
        markdownCase(
            "another MIME type", [](PublishedAttachment &a) { a.mimeType = u"text/plain"_s; }, false),
        markdownCase(
            "MIME type in upper case", [](PublishedAttachment &a) { a.mimeType = u"Text/Markdown"_s; }, false),
        markdownCase(
            "query in the URL", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto.md?v=1"_s); }, false),
        markdownCase(
            "fragment in the URL", [](PublishedAttachment &a) { a.url = siteURL(u"/en/kyoto.md#top"_s); }, false),
        markdownCase(
            "another host", [](PublishedAttachment &a) { a.url = Url(u"https://elsewhere.example/en/kyoto.md"_s); },
            false),
    };
    for (const Case &testCase : markdownCases) {
        SCOPED_TRACE(testCase.name);
        // A new record for each case keeps one change from carrying over into the next.
        PublishedAttachment attachment = markdown();
        testCase.change(attachment);
        const std::optional<ReaderResource> resource = attachment.resource();
        EXPECT_EQ(resource.has_value(), testCase.hasResource);
        if (resource) {
            // The cases that clear the size or the digest expect no resource, so both can be
            // dereferenced here. The two trailing members of the resource stay unset for an
            // attachment.
            EXPECT_EQ(*resource,
                (ReaderResource {attachment.url, attachment.mimeType, *attachment.bytes, *attachment.sha256,
                    std::nullopt, std::nullopt}));
        }
    }

    // The two kinds do not share extensions or MIME types: a diagram under .md or with the
    // Markdown type has no resource. A version may contain a middle dot and a space, but a leading
    // hyphen is refused here as it is for Markdown.
    const Case diagramCases[] = {
        {"well-formed diagram", [](PublishedAttachment &) {}, true},
        {"version beginning with a hyphen", [](PublishedAttachment &a) { a.version = u"-2026.1"_s; }, false},
        {"version with a middle dot and a space", [](PublishedAttachment &a) { a.version = u"2026 · 1"_s; }, true},
        {"Markdown extension", [](PublishedAttachment &a) { a.url = siteURL(u"/en/map.md"_s); }, false},
        {"upper-case extension", [](PublishedAttachment &a) { a.url = siteURL(u"/en/map.DRAWIO"_s); }, false},
        {"Markdown MIME type", [](PublishedAttachment &a) { a.mimeType = markdownMIME; }, false},
        {"XML MIME type", [](PublishedAttachment &a) { a.mimeType = u"application/xml"_s; }, false},
    };
    for (const Case &testCase : diagramCases) {
        SCOPED_TRACE(testCase.name);
        PublishedAttachment attachment = diagram();
        testCase.change(attachment);
        EXPECT_EQ(attachment.resource().has_value(), testCase.hasResource);
    }
}

TEST(PublishedAttachmentPermission, SaveNeedsDownloadAndEditCopyNeedsADiagramWithEdit)
{
    struct Case
    {
        const char *name;
        PublishedAttachment attachment;
        bool canSave;
        bool canEditCopy;
    };
    // Passing no permissions at all differs from passing an empty Permission, whose two members
    // are both unset. The cases cover both forms, and both grant nothing.
    const auto with = [](PublishedAttachment attachment, std::optional<Permission> permissions) {
        attachment.permissions = permissions;
        return attachment;
    };
    // Both permissions stay granted and only the version is made invalid, so two false answers
    // show that saving and editing each depend on the resource as well.
    PublishedAttachment diagramWithoutResource = with(diagram(), Permission {true, true});
    diagramWithoutResource.version = u"-1"_s;
    // An absent permission counts as a refusal, and the two are independent: edit without download
    // allows an editable copy but no saving. Markdown has no editable copy, even with edit
    // granted.
    const Case cases[] = {
        {"diagram, download, edit absent", with(diagram(), Permission {true, std::nullopt}), true, false},
        {"diagram, download, no edit", with(diagram(), Permission {true, false}), true, false},
        {"diagram, edit, download absent", with(diagram(), Permission {std::nullopt, true}), false, true},
        {"diagram, both granted", with(diagram(), Permission {true, true}), true, true},
        {"diagram, both refused", with(diagram(), Permission {false, false}), false, false},
        {"diagram, empty permissions", with(diagram(), Permission {}), false, false},
        {"diagram, no permissions", with(diagram(), std::nullopt), false, false},
        {"diagram without a resource", diagramWithoutResource, false, false},
        {"Markdown, both granted", with(markdown(), Permission {true, true}), true, false},
        {"Markdown, edit only", with(markdown(), Permission {std::nullopt, true}), false, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(testCase.attachment.canSave(), testCase.canSave);
        EXPECT_EQ(testCase.attachment.canEditCopy(), testCase.canEditCopy);
    }
}

TEST(ArticleReadingDetailsFiles, OffersDiagramsAndTheOneMarkdownFileOfThisVersionAndLanguage)
{
    struct Case
    {
        const char *name;
        std::optional<QString> contentID;
        std::optional<QString> version;
        std::optional<Language> readingLocale;
        std::optional<QList<PublishedAttachment>> attachments;
        // An empty text means that nothing is offered.
        const char16_t *offered; // paths, in order
    };
    const QString v1 = u"2026.1"_s;
    const QString id = u"journal:kyoto"_s;
    // Markdown is offered only when it is the single Markdown file and matches the version and
    // language. With one English and one Chinese file both are dropped, though the English one
    // alone would match. A URL that occurs twice loses both of its records, while other files
    // stay. Diagrams are held to neither language nor version: the one at /vi/map.drawio has no
    // version and is still offered.
    const Case cases[] = {
        {"Markdown and a diagram", id, v1, std::nullopt, QList {markdown(), diagram()},
            u"/en/journal/kyoto.md /en/journal/kyoto/map.drawio"},
        {"no content id", std::nullopt, v1, std::nullopt, QList {markdown(), diagram()}, u""},
        {"no version", id, std::nullopt, std::nullopt, QList {markdown(), diagram()}, u""},
        {"no attachments", id, v1, std::nullopt, std::nullopt, u""},
        {"two Markdown files, one per language", id, v1, std::nullopt,
            QList {markdown(), markdown(u"/zh/journal/kyoto.md"_s, Language::zh), diagram()},
            u"/en/journal/kyoto/map.drawio"},
        {"two attachments of one URL", id, v1, std::nullopt, QList {diagram(), diagram(), markdown()},
            u"/en/journal/kyoto.md"},
        {"diagram of any language and version", id, v1, std::nullopt,
            QList {diagram(u"/th/map.drawio"_s, Language::th, u"1999"_s),
                diagram(u"/vi/map.drawio"_s, Language::vi, std::nullopt)},
            u"/th/map.drawio /vi/map.drawio"},
        {"Markdown of another version", id, v1, std::nullopt, QList {markdown(u"/en/k.md"_s, Language::en, u"2025"_s)},
            u""},
        {"Markdown without a version", id, v1, std::nullopt,
            QList {markdown(u"/en/k.md"_s, Language::en, std::nullopt)}, u""},
        {"Markdown in another language than the entry's", id, v1, std::nullopt,
            QList {markdown(u"/zh/k.md"_s, Language::zh)}, u""},
        {"Markdown in the reading locale", id, v1, Language::zh, QList {markdown(u"/zh/k.md"_s, Language::zh)},
            u"/zh/k.md"},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ArticleReadingDetails details;
        details.contentID = testCase.contentID;
        details.version = testCase.version;
        details.readingLocale = testCase.readingLocale;
        details.attachments = testCase.attachments;
        // The entry is English in every case, so the Chinese file of the last case can be offered
        // only because the reading locale takes precedence over the entry's language.
        EXPECT_EQ(urls(details.publicFiles(entryIn(Language::en))), QString::fromUtf16(testCase.offered));
    }
}

TEST(ArticleReadingDetailsFiles, PublishedMarkdownNeedsDownloadAndAResource)
{
    struct Case
    {
        const char *name;
        std::function<void(PublishedAttachment &)> change;
        bool given;
    };
    // Being offered is not enough here: the file also needs download granted and a valid resource.
    // Edit does not stand in for download, as the case with only edit granted shows.
    const Case cases[] = {
        {"download granted", [](PublishedAttachment &) {}, true},
        {"no permissions", [](PublishedAttachment &a) { a.permissions.reset(); }, false},
        {"download absent",
            [](PublishedAttachment &a) {
                a.permissions = Permission {std::nullopt, true};
            },
            false},
        {"download refused",
            [](PublishedAttachment &a) {
                a.permissions = Permission {false, true};
            },
            false},
        {"no size", [](PublishedAttachment &a) { a.bytes.reset(); }, false},
        {"no digest", [](PublishedAttachment &a) { a.sha256.reset(); }, false},
        {"malformed version", [](PublishedAttachment &a) { a.version = u".2026"_s; }, false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        PublishedAttachment file = markdown();
        testCase.change(file);
        ArticleReadingDetails details;
        details.contentID = u"journal:kyoto"_s;
        // Copied from the changed file so that article and file agree on the version. In the
        // malformed case both say ".2026", and the refusal then comes from the version's form and
        // not from a mismatch.
        details.version = file.version;
        // The diagram comes first, so the Markdown file has to be picked by its kind and not by
        // its position.
        details.attachments = QList {diagram(), file};
        const std::optional<PublishedAttachment> published = details.publishedMarkdown(entryIn(Language::en));
        EXPECT_EQ(published.has_value(), testCase.given);
        if (published) {
            EXPECT_EQ(*published, file);
        }
    }
}

TEST(PublishedAttachmentValidate, RefusesBytesThatAreNotThisTextFile)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool valid;
    };
    // Leading white space, a byte order mark and a no-break space do not hide an HTML page, whose
    // first tag is matched in either letter case. The tag name has to end after "html", so
    // "<htmlish>" passes, and a tag after other text is ordinary Markdown. The NUL case gives its
    // length, 13, because a QByteArray built from the pointer alone would stop after "# Kyoto".
    const Case cases[] = {
        {"plain Markdown", "# Kyoto\n\nA week in Kyoto.\n", true},
        {"line break and upper-case document type", "\n<!DOCTYPE html>\n<html><body></body></html>", false},
        {"lower-case document type", "<!doctype html><p>x</p>", false},
        {"upper-case html tag after spaces", "   <HTML lang=\"en\">\n<body>", false},
        {"html tag alone", "<html>", false},
        {"byte order mark before the tag", "\xef\xbb\xbf<html>", false},
        {"no-break space before the tag", "\u00a0<html>", false},
        {"longer tag name beginning with html", "<htmlish> is not a page\n", true},
        {"html tag after other text", "Intro\n<html><body></body></html>", true},
        {"empty", "", false},
        {"white space only", " \n\t\r\n", false},
        {"ideographic space only", "\u3000\n", false},
        {"NUL byte", QByteArray("# Kyoto\0 text", 13), false},
        {"invalid UTF-8", "# Kyoto \xff\xfe", false},
        {"UTF-8 cut off at the end", "# Kyoto \xe2\x82", false},
        {"encoded surrogate", "# Kyoto \xed\xa0\x80", false},
        {"overlong encoding", "# Kyoto \xc0\xaf", false},
        {"non-ASCII text", "# Ky\xc5\x8dto \xe4\xba\xac\xe9\x83\xbd\n", true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case announces its own bytes, so size and digest agree and the content decides. The
        // empty case is the exception: it announces size 0, which already leaves the attachment
        // without a resource.
        const PublishedAttachment attachment = announcing(markdown(), testCase.bytes);
        EXPECT_EQ(attachment.validate(testCase.bytes, markdownMIME), testCase.valid);
    }
}

TEST(PublishedAttachmentValidate, ChecksSizeTypeAndDigestFirst)
{
    const QByteArray text = "# Kyoto\n";
    const PublishedAttachment attachment = announcing(markdown(), text);
    EXPECT_TRUE(attachment.validate(text, markdownMIME));
    EXPECT_FALSE(attachment.validate(text, u"text/plain"_s));
    // Both texts are 8 bytes long and have the right type, so only the digest can tell them apart.
    // The next check adds a line break, which makes 9 bytes against the 8 announced.
    EXPECT_FALSE(attachment.validate("# Osaka\n", markdownMIME));
    EXPECT_FALSE(attachment.validate(text + '\n', markdownMIME));

    PublishedAttachment withoutResource = attachment;
    // The bytes, type and digest still match; losing the version removes the resource, and
    // validation cannot succeed without one.
    withoutResource.version.reset();
    EXPECT_FALSE(withoutResource.validate(text, markdownMIME));

    EXPECT_TRUE(announcing(diagram(), diagramFile).validate(diagramFile, drawioMIME));
    // Well-formed XML, announced with its own size and digest and given the diagram type. Only the
    // root element is wrong, so this shows that validate looks into a diagram's content too.
    const QByteArray notADiagram = "<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    EXPECT_FALSE(announcing(diagram(), notADiagram).validate(notADiagram, drawioMIME));
}

TEST(DrawIOFile, AcceptsOnlyAPlainDiagramDocument)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool matches;
    };
    // The root must be mxfile or mxGraphModel exactly as written, without a prefix and in this
    // letter case. Prefixes are not resolved, so an undeclared one inside the root does no harm. A
    // good root does not settle the matter: the document must parse to its end with nothing but
    // white space after the root, and a document type or entity declaration rules it out.
    const Case cases[] = {
        {"mxfile root", diagramFile, true},
        {"mxGraphModel root", "<mxGraphModel dx=\"1\"><root><mxCell id=\"0\"/></root></mxGraphModel>", true},
        {"empty mxfile", "<mxfile/>", true},
        {"other root", "<svg><mxfile/></svg>", false},
        {"root in another letter case", "<MXFILE/>", false},
        {"prefixed root", "<d:mxfile xmlns:d=\"urn:example\"/>", false},
        {"prefixed element inside, names taken as written", "<mxfile><x:cell/></mxfile>", true},
        {"document type declaration", "<!DOCTYPE mxfile>\n<mxfile/>", false},
        {"entity declaration", "<?xml version=\"1.0\"?>\n<!ENTITY e \"x\">\n<mxfile/>", false},
        {"external entity", "<!DOCTYPE mxfile [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><mxfile>&e;</mxfile>", false},
        {"valid root followed by broken XML", "<mxfile><diagram></mxfile>", false},
        {"unclosed root", "<mxfile><diagram/>", false},
        {"text after the root", "<mxfile/>trailing", false},
        {"second root", "<mxfile/><mxfile/>", false},
        {"undeclared entity", "<mxfile>&nothing;</mxfile>", false},
        {"empty", "", false},
        {"invalid UTF-8", "<mxfile>\xff</mxfile>", false},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(DrawIOFile::matches(testCase.bytes), testCase.matches);
    }
}

TEST(DrawIOFile, OnlyTheFirstElementDecides)
{
    // Feeds element names straight to the object, without XML, to show the state it keeps: the
    // first name settles the verdict. A later svg does not spoil a good root, and a later
    // mxGraphModel does not repair a bad one.
    DrawIOFile file;
    EXPECT_FALSE(file.sawRoot());
    file.startElement(u"mxfile");
    file.startElement(u"svg");
    EXPECT_TRUE(file.sawRoot());
    EXPECT_TRUE(file.validRoot());

    DrawIOFile other;
    other.startElement(u"svg");
    other.startElement(u"mxGraphModel");
    EXPECT_FALSE(other.validRoot());
}

namespace {

// The result of a task run to its end on the event loop, or a time-out.
struct Outcome
{
    // Stays false after a time-out, when bytes and error are both empty as well. Tests therefore
    // look at this first, since a missing error alone does not mean success.
    bool finished = false;
    std::optional<QByteArray> bytes;
    std::exception_ptr error;
};

// Turns both endings of a task, a value or an exception, into fields a test can read. The
// coroutine holds its own share of the outcome, so a task still running when runToEnd gives up
// writes to an object that exists.
QCoro::Task<> capture(QCoro::Task<QByteArray> task, std::shared_ptr<Outcome> outcome)
{
    try {
        outcome->bytes = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    // Set last, after the value or the exception is stored, because the polling timer takes it as
    // the sign that the outcome is complete.
    outcome->finished = true;
}

std::shared_ptr<Outcome> runToEnd(
    QCoro::Task<QByteArray> task, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    auto outcome = std::make_shared<Outcome>();
    auto runner = capture(std::move(task), outcome);
    // A QCoro task starts at once and may end without suspending, as a refusal or a cached copy
    // can. The event loop is then not needed at all.
    if (!outcome->finished) {
        QEventLoop loop;
        QTimer poll;
        // Looks every 5 milliseconds whether the task has ended, while the loop runs the network
        // events the task waits for.
        poll.callOnTimeout([&] {
            if (outcome->finished)
                loop.quit();
        });
        poll.start(5);
        // Ends the loop when the task does not finish within the limit. The loop is the timer's
        // receiver, so if the task ends sooner, the pending call is dropped together with the
        // loop.
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return outcome;
}

// Gives the kind of a LibraryError. Any other standard exception is recorded as a test failure and
// gives no kind, so it cannot pass for an expected refusal. No kind is also the answer after
// success or a time-out.
std::optional<LibraryError::Kind> libraryErrorOf(const Outcome &outcome)
{
    if (!outcome.error)
        return std::nullopt;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const LibraryError &error) {
        return error.kind();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "unexpected error: " << error.what();
    }
    return std::nullopt;
}

// The website served over TLS to the shared reader session, as the file actions use it.
class PublishedAttachmentFetch : public ::testing::Test
{
protected:
    // The server needs the website first, and the application defaults come from the running
    // server. The returned object is kept in the fixture so that they last for the whole test.
    void SetUp() override
    {
        ASSERT_TRUE(cacheFolder.isValid());
        server = std::make_unique<nvl::testing::FakeWebsiteServer>(site);
        defaults.emplace(server->installAsApplicationDefaults());
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the defaults are given up while the server they came from still
        // exists.
        defaults.reset();
        server.reset();
    }

    // Serves `bytes` at the attachment's path with its MIME type.
    void serve(const PublishedAttachment &attachment, const QByteArray &bytes)
    {
        site.put(nvl::testing::FakeWebsite::targetOf(attachment.url), bytes, attachment.mimeType.toUtf8());
    }
    // Callers pass the attachment's digest as the name, since that is where fetch looks for a
    // cached copy. A failed assertion here ends only this helper and not the calling test, though
    // the test is still marked as failed.
    void putInCache(const QString &name, const QByteArray &bytes)
    {
        QFile file(QDir(cacheFolder.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // Without the cache fetch gets no folder at all, which differs from the empty folder a test
    // passes when nothing was put into it.
    std::shared_ptr<Outcome> fetch(const PublishedAttachment &attachment, bool editCopy, bool withCache)
    {
        return runToEnd(attachment.fetch(
            editCopy, withCache ? std::optional(cacheFolder.path()) : std::nullopt, ReaderHTTP::session()));
    }

    // Declared before the server built on it: members are destroyed in reverse order, so the
    // website is the last of these four but one to be built and still outlives the server.
    nvl::testing::FakeWebsite site;
    std::unique_ptr<nvl::testing::FakeWebsiteServer> server;
    std::optional<nvl::testing::FakeWebsiteServer::ApplicationDefaults> defaults;
    QTemporaryDir cacheFolder;
};

} // namespace

TEST_F(PublishedAttachmentFetch, RefusesWithoutPermissionOrResourceBeforeAnyRequest)
{
    const QByteArray text = "# Kyoto\n";
    PublishedAttachment noDownload = announcing(markdown(), text);
    noDownload.permissions = Permission {false, true};
    PublishedAttachment noPermissions = announcing(markdown(), text);
    noPermissions.permissions.reset();
    PublishedAttachment noResource = announcing(diagram(), diagramFile);
    noResource.version = u"-1"_s;
    PublishedAttachment diagramWithoutEdit = announcing(diagram(), diagramFile);
    diagramWithoutEdit.permissions = Permission {true, std::nullopt};

    struct Case
    {
        const char *name;
        PublishedAttachment attachment;
        bool editCopy;
    };
    // Each record fails on one ground only. The first is Markdown with every permission granted,
    // refused because an editable copy exists for diagrams alone; the last is a diagram that could
    // be saved but not edited.
    const Case cases[] = {
        {"editable copy of Markdown", announcing(markdown(), text), true},
        {"download refused", noDownload, false},
        {"no permissions", noPermissions, false},
        {"no resource", noResource, false},
        {"editable copy of a diagram without edit", diagramWithoutEdit, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The right bytes are made available even though a refusal is expected, so a fetch that
        // skipped the permission check would succeed and be noticed.
        serve(testCase.attachment, testCase.attachment.kind == Kind::markdown ? text : diagramFile);
        const auto outcome = fetch(testCase.attachment, testCase.editCopy, false);
        ASSERT_TRUE(outcome->finished);
        EXPECT_EQ(libraryErrorOf(*outcome), LibraryError::Kind::unavailable);
    }
    // Counted after all cases together: zero shows that every refusal came before the network was
    // used.
    EXPECT_EQ(site.requests().size(), 0);
    EXPECT_TRUE(server->proxyRequests().isEmpty());
}

TEST_F(PublishedAttachmentFetch, DownloadsADiagramWithDownloadButNotEdit)
{
    PublishedAttachment attachment = announcing(diagram(), diagramFile);
    // Edit is refused outright, yet a plain download has to work, because saving depends on
    // download alone.
    attachment.permissions = Permission {true, false};
    serve(attachment, diagramFile);
    const auto outcome = fetch(attachment, false, true);
    ASSERT_TRUE(outcome->finished) << "the download did not end in time";
    EXPECT_EQ(libraryErrorOf(*outcome), std::nullopt);
    EXPECT_EQ(outcome->bytes, diagramFile);
    // One target means one request. The cache folder was passed but empty, so the lookup missed
    // and the download followed.
    EXPECT_EQ(site.requestedTargets(), QList<QByteArray> {"/en/journal/kyoto/map.drawio"});
    // fetch stores nothing itself.
    EXPECT_TRUE(QDir(cacheFolder.path()).isEmpty());
}

TEST_F(PublishedAttachmentFetch, EditableCopyOfADiagramWithEdit)
{
    PublishedAttachment attachment = announcing(diagram(), diagramFile);
    // The mirror of the plain download: download is absent, and edit alone is enough for the
    // editable copy.
    attachment.permissions = Permission {std::nullopt, true};
    serve(attachment, diagramFile);
    const auto outcome = fetch(attachment, true, false);
    ASSERT_TRUE(outcome->finished);
    // After an error or a time-out the bytes would be unset, so this comparison also rules out
    // both.
    EXPECT_EQ(outcome->bytes, diagramFile);
}

TEST_F(PublishedAttachmentFetch, ReturnsAGoodCachedCopyWithoutARequest)
{
    const QByteArray text = "# Kyoto\n\nCached.\n";
    const PublishedAttachment attachment = announcing(markdown(), text);
    // Nothing is served for this attachment, so the text can only come from the copy stored under
    // its digest.
    putInCache(*attachment.sha256, text);
    const auto outcome = fetch(attachment, false, true);
    ASSERT_TRUE(outcome->finished);
    EXPECT_EQ(outcome->bytes, text);
    EXPECT_TRUE(site.requests().isEmpty());
}

TEST_F(PublishedAttachmentFetch, PassesOverABadCachedCopyAndDownloads)
{
    const QByteArray text = "# Kyoto\n\nFresh.\n";
    const PublishedAttachment attachment = announcing(markdown(), text);
    // "Stale!" and "Fresh." are equally long, so both texts have 16 bytes. The size cannot give
    // the cached copy away; its digest does.
    putInCache(*attachment.sha256, "# Kyoto\n\nStale!\n");
    serve(attachment, text);
    const auto outcome = fetch(attachment, false, true);
    ASSERT_TRUE(outcome->finished);
    EXPECT_EQ(libraryErrorOf(*outcome), std::nullopt);
    EXPECT_EQ(outcome->bytes, text);
    // The bad copy leads to one download and not to an error.
    EXPECT_EQ(site.requests().size(), 1);
}

TEST_F(PublishedAttachmentFetch, CachedCopyOfTheRightDigestThatFailsTheContentCheckIsDownloadedAgainAndRefused)
{
    // The record announces an HTML page: the cached copy has its digest, and so has the download.
    const QByteArray page = "<!DOCTYPE html><html><body>Sign in</body></html>";
    // A Markdown record whose size and digest belong to an HTML page, so only the content check
    // can object to it.
    const PublishedAttachment attachment = announcing(markdown(), page);
    putInCache(*attachment.sha256, page);
    serve(attachment, page);
    const auto outcome = fetch(attachment, false, true);
    ASSERT_TRUE(outcome->finished);
    EXPECT_EQ(libraryErrorOf(*outcome), LibraryError::Kind::corrupt);
    // The rejected cached copy did not end the fetch, and the download that failed the same check
    // was not tried again.
    EXPECT_EQ(site.requests().size(), 1);
}

TEST_F(PublishedAttachmentFetch, RefusesDownloadedBytesThatAreNotTheFile)
{
    const QByteArray text = "# Kyoto\n\nA week in Kyoto.\n";
    // The record stays the same through all three attempts while the website changes. No cache
    // folder is passed, so each attempt has to rely on what is served.
    const PublishedAttachment attachment = announcing(markdown(), text);
    const QByteArray target = nvl::testing::FakeWebsite::targetOf(attachment.url);
    serve(attachment, text);

    site.flipByte(target, 3);
    auto outcome = fetch(attachment, false, false);
    ASSERT_TRUE(outcome->finished);
    EXPECT_EQ(libraryErrorOf(*outcome), LibraryError::Kind::corrupt) << "flipped byte";

    // Clears the previous fault before the next one is set, so that each refusal has a single
    // cause.
    site.clearAllFaults();
    site.wrongMime(target, "text/plain");
    outcome = fetch(attachment, false, false);
    ASSERT_TRUE(outcome->finished);
    EXPECT_EQ(libraryErrorOf(*outcome), LibraryError::Kind::corrupt) << "wrong MIME type";

    site.clearAllFaults();
    // The type is right again and one byte is missing: 25 bytes are served where the record
    // announces 26.
    site.put(target, text.chopped(1), "text/markdown");
    outcome = fetch(attachment, false, false);
    ASSERT_TRUE(outcome->finished);
    EXPECT_EQ(libraryErrorOf(*outcome), LibraryError::Kind::corrupt) << "short body";
}
