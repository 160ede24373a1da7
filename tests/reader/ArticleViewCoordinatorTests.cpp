#include "library/LibraryDatabase.h"
#include "library/LibraryError.h"
#include "library/ReaderBytes.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleViewReports.h"
#include "support/FixturePackage.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

using Coordinator = ArticleViewCoordinator;

const QString articlePath = u"/journal/small-things/"_s;

std::shared_ptr<const LibraryDatabase> openPackage(const QTemporaryDir &dir, const QString &releaseID)
{
    package::PackageContent content = nvl::testing::fixturePackageContent();
    content.setMeta(u"releaseId"_s, releaseID);
    return std::make_shared<const LibraryDatabase>(
        nvl::testing::writeFixturePackage(dir, content, releaseID + u".sqlite"_s), false);
}

Heading heading(const QString &id, bool isPublic)
{
    return Heading {id, u"Title of "_s + id, 2, isPublic};
}

ReaderDocument makeDocument()
{
    ReaderDocument document;
    document.entry.key = RecordKey {Language::en, articlePath};
    document.entry.title = u"Small things"_s;
    document.entry.url = Url(u"https://"_s + websiteHost() + u"/en"_s + articlePath);
    document.article.body = u"<h2 id=\"one\">One</h2><p>Body.</p><h2 id=\"two\">Two</h2><h3 id=\"local\">Local</h3>"_s;
    document.article.headings = {heading(u"one"_s, true), heading(u"two"_s, true), heading(u"local"_s, false)};
    document.copy = Copy(Language::en);
    return document;
}

QByteArray pngImage(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The one image the fixture package holds.
QString fixtureAssetID(const LibraryDatabase &database)
{
    for (const package::PackageAsset &asset : nvl::testing::fixturePackageContent().assets) {
        if (database.asset(asset.id))
            return asset.id;
    }
    return {};
}

using Reports = nvl::testing::ArticleViewReports;

// View values wired to `reports`, for the document, the package and the previews given.
ArticleView makeValues(const ReaderDocument &document, std::shared_ptr<const LibraryDatabase> database,
    Reports *reports = nullptr, QHash<QString, QByteArray> previews = {})
{
    ArticleView values;
    values.document = document;
    values.database = std::move(database);
    values.readerPreviews = std::move(previews);
    if (reports)
        reports->record(values);
    return values;
}

class CoordinatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        database = openPackage(dir, nvl::testing::fixtureReleaseID());
    }

    QTemporaryDir dir;
    std::shared_ptr<const LibraryDatabase> database;
};

// -- Construction and page key --------------------------------------------------------

TEST(ArticleViewCoordinator, StartsWithNoPageAndTheDefaultAppearance)
{
    const Coordinator coordinator;
    EXPECT_EQ(coordinator.page(), QUrl(u"nvl://reader/initial"_s));
    EXPECT_TRUE(coordinator.pageKey().isEmpty());
    EXPECT_TRUE(coordinator.token().isEmpty());
    EXPECT_TRUE(coordinator.html().isEmpty());
    EXPECT_EQ(coordinator.size(), 18.0);
    EXPECT_FALSE(coordinator.dark());
    EXPECT_EQ(coordinator.paper(), u"white"_s);
    EXPECT_EQ(coordinator.fontFamily(), u"system"_s);
    EXPECT_FALSE(coordinator.loaded());
    EXPECT_FALSE(coordinator.entryKey());
    EXPECT_EQ(coordinator.appliedSize(), 0);
    EXPECT_FALSE(coordinator.appliedDark());
    EXPECT_FALSE(coordinator.appliedFindID());
    EXPECT_EQ(Coordinator::readingWorldName, u"NorvaleReading"_s);
    // The page that never loads is not served either.
    EXPECT_EQ(coordinator.answer(coordinator.page()).error, QWebEngineUrlRequestJob::UrlNotFound);
}

TEST_F(CoordinatorTest, PageKeyJoinsEntryReleaseInterfaceLanguageAndRevision)
{
    ReaderDocument document = makeDocument();
    EXPECT_EQ(Coordinator::pageKey(document, database.get()), u"en:"_s + articlePath + u"|2026.09.26-fixture|en|"_s);
    document.article.details.revision = u"r7"_s;
    document.copy = Copy(Language::vi);
    EXPECT_EQ(Coordinator::pageKey(document, nullptr), u"en:"_s + articlePath + u"||vi|r7"_s);
}

TEST_F(CoordinatorTest, EveryPartOfThePageIdentityMakesANewPage)
{
    QTemporaryDir otherDir;
    ASSERT_TRUE(otherDir.isValid());
    const auto otherPackage = openPackage(otherDir, u"2026.10.01-other"_s);

    struct Case
    {
        const char *name;
        std::function<void(ArticleView &)> change;
    };
    const Case cases[] = {
        {"entry path", [](ArticleView &v) { v.document.entry.key.path = u"/journal/other/"_s; }},
        {"entry language", [](ArticleView &v) { v.document.entry.key.locale = Language::ko; }},
        {"package release", [&otherPackage](ArticleView &v) { v.database = otherPackage; }},
        {"no package", [](ArticleView &v) { v.database.reset(); }},
        {"interface language", [](ArticleView &v) { v.document.copy = Copy(Language::ja); }},
        {"revision appears", [](ArticleView &v) { v.document.article.details.revision = u"r2"_s; }},
    };
    for (const Case &change : cases) {
        SCOPED_TRACE(change.name);
        Coordinator coordinator;
        const ArticleView first = makeValues(makeDocument(), database);
        ASSERT_TRUE(coordinator.takeValues(first));
        const QString firstToken = coordinator.token();
        const QUrl firstPage = coordinator.page();

        ArticleView second = first;
        change.change(second);
        EXPECT_TRUE(coordinator.takeValues(second)) << "expected a new page";
        EXPECT_NE(coordinator.token(), firstToken);
        EXPECT_EQ(coordinator.pageKey(), Coordinator::pageKey(second.document, second.database.get()));
        // The replaced page is gone from the scheme.
        EXPECT_EQ(coordinator.answer(firstPage).error, QWebEngineUrlRequestJob::UrlNotFound);
        EXPECT_TRUE(coordinator.answer(coordinator.page()).found());
    }

    // A changed revision is a new page too, not only a revision that appears.
    Coordinator coordinator;
    ArticleView values = makeValues(makeDocument(), database);
    values.document.article.details.revision = u"r2"_s;
    ASSERT_TRUE(coordinator.takeValues(values));
    values.document.article.details.revision = u"r3"_s;
    EXPECT_TRUE(coordinator.takeValues(values));
}

TEST_F(CoordinatorTest, AppearanceJumpsFindsAndScrollRequestsKeepThePage)
{
    struct Case
    {
        const char *name;
        std::function<void(ArticleView &)> change;
    };
    const Case cases[] = {
        {"size", [](ArticleView &v) { v.size = 24; }},
        {"dark", [](ArticleView &v) { v.document.dark = true; }},
        {"paper", [](ArticleView &v) { v.document.paper = u"sepia"_s; }},
        {"font", [](ArticleView &v) { v.document.fontFamily = u"serif"_s; }},
        {"jump", [](ArticleView &v) { v.jump = HeadingJump(u"two"_s); }},
        {"find",
            [](ArticleView &v) { v.findRequest = ArticleFindRequest(u"body"_s, ArticleFindRequest::Action::first); }},
        {"scroll to top", [](ArticleView &v) { v.scrollTopRequest = QUuid::createUuid(); }},
        {"resume", [](ArticleView &v) { v.resume = 0.5; }},
        {"reduce motion", [](ArticleView &v) { v.reduceMotion = !v.reduceMotion; }},
        {"held width", [](ArticleView &v) { v.heldWidth = 640; }},
    };
    for (const Case &change : cases) {
        SCOPED_TRACE(change.name);
        Coordinator coordinator;
        const ArticleView first = makeValues(makeDocument(), database);
        ASSERT_TRUE(coordinator.takeValues(first));
        const QString token = coordinator.token();
        const QByteArray html = coordinator.html();

        ArticleView second = first;
        change.change(second);
        EXPECT_FALSE(coordinator.takeValues(second)) << "expected the same page";
        EXPECT_EQ(coordinator.token(), token);
        EXPECT_EQ(coordinator.html(), html);
        EXPECT_EQ(coordinator.size(), second.size);
        EXPECT_EQ(coordinator.dark(), second.document.dark);
        EXPECT_EQ(coordinator.paper(), second.document.paper);
        EXPECT_EQ(coordinator.fontFamily(), second.document.fontFamily);
        EXPECT_EQ(coordinator.pendingJump(), second.jump);
        EXPECT_EQ(coordinator.pendingFind(), second.findRequest);
        EXPECT_EQ(coordinator.pendingScrollTop(), second.scrollTopRequest);
        EXPECT_EQ(coordinator.resume(), second.resume);
        EXPECT_EQ(coordinator.reduceMotion(), second.reduceMotion);
        EXPECT_EQ(coordinator.heldWidth(), second.heldWidth);
    }
}

TEST_F(CoordinatorTest, OnlyARealWidthIsHeld)
{
    const double infinite = std::numeric_limits<double>::infinity();
    const std::pair<std::optional<double>, std::optional<double>> cases[] = {
        {std::nullopt, std::nullopt},
        {640.0, 640.0},
        {0.5, 0.5},
        {0.0, std::nullopt},
        {-20.0, std::nullopt},
        {infinite, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto &[given, held] : cases) {
        SCOPED_TRACE(given ? *given : -1);
        Coordinator coordinator;
        ArticleView values = makeValues(makeDocument(), database);
        values.heldWidth = given;
        coordinator.takeValues(values);
        EXPECT_EQ(coordinator.heldWidth(), held);
    }
}

TEST_F(CoordinatorTest, ANewPageGetsAFreshTokenItsHtmlAndItsEntry)
{
    Coordinator coordinator;
    ArticleView values = makeValues(makeDocument(), database);
    values.size = 21;
    values.document.dark = true;
    values.scrollTopRequest = QUuid::createUuid();
    values.resume = 0.25;
    values.resumeAnchor = ReadingAnchor {u"two"_s, 12};
    ASSERT_TRUE(coordinator.takeValues(values));

    const QString token = coordinator.token();
    EXPECT_EQ(token, token.toLower());
    EXPECT_FALSE(QUuid::fromString(token).isNull()) << token.toStdString();
    EXPECT_FALSE(token.startsWith(u'{'));
    EXPECT_EQ(coordinator.page(), QUrl(u"nvl://reader/"_s + token));
    EXPECT_EQ(coordinator.html(), values.document.html(21).toUtf8());
    EXPECT_EQ(coordinator.entryKey(), values.document.entry.key);
    EXPECT_EQ(coordinator.size(), 21);
    EXPECT_TRUE(coordinator.dark());
    EXPECT_FALSE(coordinator.loaded());
    // A scroll request older than the page is never applied to it.
    EXPECT_EQ(coordinator.appliedScrollTop(), values.scrollTopRequest);
    EXPECT_EQ(coordinator.localAnchors(), QStringList({u"one"_s, u"two"_s, u"local"_s}));
    EXPECT_EQ(coordinator.publicAnchors(), QStringList({u"one"_s, u"two"_s}));
    EXPECT_EQ(coordinator.previewTitle(), values.document.copy["imagePreview"_copy]);
    EXPECT_EQ(coordinator.exportEntry(), values.document.entry);
    EXPECT_EQ(coordinator.exportArticle(), values.document.article);

    // Another request made later is one the page still has to carry out.
    values.scrollTopRequest = QUuid::createUuid();
    ASSERT_FALSE(coordinator.takeValues(values));
    EXPECT_NE(coordinator.pendingScrollTop(), coordinator.appliedScrollTop());
}

// -- The private scheme ---------------------------------------------------------------

TEST_F(CoordinatorTest, SchemeAnswersThePageAndImagesOnly)
{
    const QString libraryID = fixtureAssetID(*database);
    ASSERT_FALSE(libraryID.isEmpty());
    const LibraryAsset libraryAsset = *database->asset(libraryID);

    const QByteArray previewImage = pngImage(3);
    const QString previewID = ReaderBytes::digest(previewImage);
    const QByteArray notAnImage = QByteArrayLiteral("plain text, not an image");
    const QString textID = ReaderBytes::digest(notAnImage);
    const QHash<QString, QByteArray> previews {
        {previewID, previewImage},
        // A digest the library holds, but bytes that do not hash to it.
        {libraryID, pngImage(5)},
        {textID, notAnImage},
    };

    Coordinator coordinator;
    ASSERT_TRUE(coordinator.takeValues(makeValues(makeDocument(), database, nullptr, previews)));
    const QUrl oldPage = coordinator.page();
    ArticleView next = makeValues(makeDocument(), database, nullptr, previews);
    next.document.copy = Copy(Language::ko);
    ASSERT_TRUE(coordinator.takeValues(next));

    const auto asset = [](const QString &path) { return QUrl(u"nvl://asset/"_s + path); };
    using Job = QWebEngineUrlRequestJob;
    struct Case
    {
        const char *name;
        QUrl url;
        Coordinator::Answer expected;
    };
    const Case cases[] = {
        {"current page", coordinator.page(), {Job::NoError, "text/html;charset=utf-8", coordinator.html()}},
        {"current page with a fragment", QUrl(coordinator.page().toString() + u"#two"_s),
            {Job::NoError, "text/html;charset=utf-8", coordinator.html()}},
        {"older page", oldPage, Coordinator::Answer::failure(Job::UrlNotFound)},
        {"the initial page", Coordinator::initialPage, Coordinator::Answer::failure(Job::UrlNotFound)},
        {"no URL", QUrl(), Coordinator::Answer::failure(Job::UrlInvalid)},
        {"preview image", asset(previewID), {Job::NoError, "image/png", previewImage}},
        {"preview that does not hash falls back to the library", asset(libraryID),
            {Job::NoError, libraryAsset.mime.toUtf8(), libraryAsset.data}},
        {"preview that is no image", asset(textID), Coordinator::Answer::failure(Job::UrlNotFound)},
        {"upper-case digest", asset(libraryID.toUpper()), Coordinator::Answer::failure(Job::UrlNotFound)},
        {"short digest", asset(libraryID.left(63)), Coordinator::Answer::failure(Job::UrlNotFound)},
        {"digest in no source", asset(QString(64, u'a')), Coordinator::Answer::failure(Job::UrlNotFound)},
        {"image link is no resource", QUrl(u"nvl://image/"_s + libraryID + u"?title=x"_s),
            Coordinator::Answer::failure(Job::UrlNotFound)},
        {"another host", QUrl(u"nvl://other/"_s + libraryID), Coordinator::Answer::failure(Job::UrlNotFound)},
    };
    for (const Case &request : cases) {
        SCOPED_TRACE(request.name);
        const Coordinator::Answer answer = coordinator.answer(request.url);
        EXPECT_EQ(answer.error, request.expected.error);
        EXPECT_EQ(answer.contentType, request.expected.contentType);
        EXPECT_TRUE(answer.bytes == request.expected.bytes)
            << answer.bytes.size() << " bytes, expected " << request.expected.bytes.size();
    }
}

TEST(ArticleViewCoordinatorScheme, ADatabaseErrorIsAMissingImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QUrl url = nvl::testing::writeFixturePackage(dir, nvl::testing::fixturePackageContent());
    const QString assetID = nvl::testing::fixturePackageContent().assets.first().id;
    nvl::testing::damageRootPage(url.toLocalFile(), u"assets"_s);
    const auto damaged = std::make_shared<const LibraryDatabase>(url, false);
    // Whether the package reports the failed read as an error or as no row, the image
    // is missing and nothing escapes the scheme handler.

    Coordinator coordinator;
    ASSERT_TRUE(coordinator.takeValues(makeValues(makeDocument(), damaged)));
    EXPECT_EQ(coordinator.answer(QUrl(u"nvl://asset/"_s + assetID)).error, QWebEngineUrlRequestJob::UrlNotFound);
    // The page itself is still served.
    EXPECT_TRUE(coordinator.answer(coordinator.page()).found());
}

// -- Navigation -----------------------------------------------------------------------

TEST_F(CoordinatorTest, NavigationStaysOnThePageAndHandsActivatedLinksOn)
{
    Reports reports;
    Coordinator coordinator;
    ASSERT_TRUE(coordinator.takeValues(makeValues(makeDocument(), database, &reports)));
    const QString page = coordinator.page().toString();

    struct Case
    {
        const char *name;
        QString url;
        bool userActivated;
        bool allowed;
        bool reported;
    };
    const Case cases[] = {
        {"the page", page, false, true, false},
        {"a fragment of the page, clicked", page + u"#two"_s, true, true, false},
        {"another reader page", u"nvl://reader/"_s + QUuid::createUuid().toString(QUuid::WithoutBraces), true, false,
            false},
        {"the initial page", u"nvl://reader/initial"_s, true, false, false},
        {"https link, clicked", u"https://example.org/a?b=c#d"_s, true, false, true},
        {"http link with a port, clicked", u"http://example.org:8080/"_s, true, false, true},
        {"https link, not by the user", u"https://example.org/"_s, false, false, false},
        {"image preview link, clicked", u"nvl://image/"_s + QString(64, u'a') + u"?title=A"_s, true, false, true},
        {"image preview link, not by the user", u"nvl://image/"_s + QString(64, u'a'), false, false, false},
        {"asset address", u"nvl://asset/"_s + QString(64, u'a'), true, false, false},
        {"http link with user info", u"http://user@example.org/"_s, true, false, false},
        {"https link with a password", u"https://user:secret@example.org/"_s, true, false, false},
        {"mailto", u"mailto:someone@example.org"_s, true, false, false},
        {"javascript", u"javascript:alert(1)"_s, true, false, false},
        {"file", u"file:///etc/passwd"_s, true, false, false},
        {"ftp", u"ftp://example.org/file"_s, true, false, false},
        {"data", u"data:text/html,<p>x</p>"_s, true, false, false},
        {"no URL", QString(), true, false, false},
    };
    for (const Case &navigation : cases) {
        SCOPED_TRACE(navigation.name);
        reports.links.clear();
        const QUrl url(navigation.url);
        EXPECT_EQ(coordinator.acceptNavigation(url, navigation.userActivated), navigation.allowed);
        if (navigation.reported)
            EXPECT_EQ(reports.links, QList<QUrl>({url}));
        else
            EXPECT_TRUE(reports.links.isEmpty()) << reports.links.first().toString().toStdString();
    }
}

TEST_F(CoordinatorTest, ActivatedLinksWithoutAHandlerAreRefusedQuietly)
{
    Coordinator coordinator;
    ASSERT_TRUE(coordinator.takeValues(makeValues(makeDocument(), database)));
    EXPECT_FALSE(coordinator.acceptNavigation(QUrl(u"https://example.org/"_s), true));
}

// -- Messages -------------------------------------------------------------------------

class MessageTest : public CoordinatorTest
{
protected:
    void SetUp() override
    {
        CoordinatorTest::SetUp();
        ASSERT_TRUE(coordinator.takeValues(makeValues(makeDocument(), database, &reports)));
        key = *coordinator.entryKey();
    }

    // A full position report of the current page with `changes` applied; a key whose
    // value is null in `changes` is left out.
    QJsonObject position(const QJsonObject &changes = {}) const
    {
        QJsonObject body {{u"token"_s, coordinator.token()}, {u"fraction"_s, 0.5}, {u"shareSection"_s, u"two"_s},
            {u"section"_s, u"one"_s}, {u"offset"_s, 120.5}};
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (it.value().isNull())
                body.remove(it.key());
            else
                body.insert(it.key(), it.value());
        }
        return body;
    }

    Coordinator coordinator;
    Reports reports;
    RecordKey key;
};

TEST_F(MessageTest, PositionReportsCarryOnlyPublicAnchors)
{
    struct Case
    {
        const char *name;
        QJsonObject changes;
        double fraction;
        std::optional<ReadingAnchor> anchor;
        std::optional<QString> shareSection;
    };
    const QJsonValue missing(QJsonValue::Null);
    const Case cases[] = {
        {"public section and share section", {}, 0.5, ReadingAnchor {u"one"_s, 120.5}, u"two"_s},
        {"section that is not public", {{u"section"_s, u"local"_s}}, 0.5, std::nullopt, u"two"_s},
        {"section unknown", {{u"section"_s, u"nowhere"_s}}, 0.5, std::nullopt, u"two"_s},
        {"section not text", {{u"section"_s, 3}}, 0.5, std::nullopt, u"two"_s},
        {"section empty", {{u"section"_s, u""_s}, {u"shareSection"_s, u""_s}}, 0.5, std::nullopt, std::nullopt},
        {"offset missing", {{u"offset"_s, missing}}, 0.5, ReadingAnchor {u"one"_s, 0}, u"two"_s},
        {"offset not a number", {{u"offset"_s, u"12"_s}}, 0.5, ReadingAnchor {u"one"_s, 0}, u"two"_s},
        {"share section not public", {{u"shareSection"_s, u"local"_s}}, 0.5, ReadingAnchor {u"one"_s, 120.5},
            std::nullopt},
        {"share section not text", {{u"shareSection"_s, true}}, 0.5, ReadingAnchor {u"one"_s, 120.5}, std::nullopt},
        {"whole fraction", {{u"fraction"_s, 1}}, 1, ReadingAnchor {u"one"_s, 120.5}, u"two"_s},
        {"fraction beats direction", {{u"direction"_s, 1}}, 0.5, ReadingAnchor {u"one"_s, 120.5}, u"two"_s},
    };
    for (const Case &message : cases) {
        SCOPED_TRACE(message.name);
        reports.progress.clear();
        coordinator.receiveMessage(position(message.changes), true, 800.0);
        ASSERT_EQ(reports.progress.size(), 1);
        const Reports::Progress &report = reports.progress.first();
        EXPECT_EQ(report.fraction, message.fraction);
        EXPECT_EQ(report.anchor, message.anchor);
        EXPECT_EQ(report.shareSection, message.shareSection);
        EXPECT_EQ(report.key, key);
        EXPECT_TRUE(reports.scrolls.isEmpty());
    }
}

TEST_F(MessageTest, DirectionReportsNeedAnIntegerStepOfOne)
{
    struct Case
    {
        const char *name;
        QJsonValue direction;
        std::optional<bool> hide; // none: dropped
    };
    const Case cases[] = {
        {"down", 1, true},
        {"down as 1.0", 1.0, true},
        {"up", -1, false},
        {"zero", 0, std::nullopt},
        {"one and a half", 1.5, std::nullopt},
        {"two", 2, std::nullopt},
        {"minus two", -2, std::nullopt},
        {"text", u"1"_s, std::nullopt},
        {"boolean", true, std::nullopt},
        {"missing", QJsonValue(QJsonValue::Undefined), std::nullopt},
    };
    for (const Case &message : cases) {
        SCOPED_TRACE(message.name);
        reports.scrolls.clear();
        QJsonObject body {{u"token"_s, coordinator.token()}};
        if (!message.direction.isUndefined())
            body.insert(u"direction"_s, message.direction);
        coordinator.receiveMessage(body, true, 640.0);
        if (!message.hide) {
            EXPECT_TRUE(reports.scrolls.isEmpty());
            continue;
        }
        ASSERT_EQ(reports.scrolls.size(), 1);
        EXPECT_EQ(reports.scrolls.first().hide, *message.hide);
        EXPECT_EQ(reports.scrolls.first().width, 640.0);
        EXPECT_EQ(reports.scrolls.first().key, key);
        EXPECT_TRUE(reports.progress.isEmpty());
    }

    // A fraction that is no number leaves a direction message.
    reports.scrolls.clear();
    coordinator.receiveMessage(
        QJsonObject {{u"token"_s, coordinator.token()}, {u"fraction"_s, u"0.5"_s}, {u"direction"_s, -1}}, true, 640.0);
    ASSERT_EQ(reports.scrolls.size(), 1);
    EXPECT_FALSE(reports.scrolls.first().hide);
    EXPECT_TRUE(reports.progress.isEmpty());

    // Without a view there is no width, and no report.
    reports.scrolls.clear();
    coordinator.receiveMessage(QJsonObject {{u"token"_s, coordinator.token()}, {u"direction"_s, 1}}, true,
        static_cast<const QWebEngineView *>(nullptr));
    EXPECT_TRUE(reports.scrolls.isEmpty());
}

TEST_F(MessageTest, MessagesThatAreNotOfThisPageAreDropped)
{
    const QJsonValue missing(QJsonValue::Null);
    struct Case
    {
        const char *name;
        QJsonValue body;
        bool fromMainFrame;
    };
    const Case cases[] = {
        {"stale token", position({{u"token"_s, QUuid::createUuid().toString(QUuid::WithoutBraces)}}), true},
        {"token in braces", position({{u"token"_s, QString(u'{' + coordinator.token() + u'}')}}), true},
        {"token missing", position({{u"token"_s, missing}}), true},
        {"token not text", position({{u"token"_s, 7}}), true},
        {"from a sub-frame", position(), false},
        {"body an array", QJsonArray {coordinator.token(), 0.5}, true},
        {"body text", coordinator.token(), true},
        {"body null", QJsonValue(), true},
        {"neither fraction nor direction", position({{u"fraction"_s, missing}}), true},
    };
    for (const Case &message : cases) {
        SCOPED_TRACE(message.name);
        coordinator.receiveMessage(message.body, message.fromMainFrame, 800.0);
    }
    EXPECT_TRUE(reports.progress.isEmpty());
    EXPECT_TRUE(reports.scrolls.isEmpty());

    // The same message from the main frame does arrive, so the drops above are the checks'.
    coordinator.receiveMessage(position(), true, 800.0);
    EXPECT_EQ(reports.progress.size(), 1);
}

TEST_F(MessageTest, AReplacedPageCanNoLongerReport)
{
    const QJsonObject oldReport = position();
    ArticleView next = makeValues(makeDocument(), database, &reports);
    next.document.entry.key.path = u"/journal/next/"_s;
    ASSERT_TRUE(coordinator.takeValues(next));
    coordinator.receiveMessage(oldReport, true, 800.0);
    EXPECT_TRUE(reports.progress.isEmpty());
    coordinator.receiveMessage(position(), true, 800.0);
    ASSERT_EQ(reports.progress.size(), 1);
    EXPECT_EQ(reports.progress.first().key, next.document.entry.key);
}

// A coordinator without handlers drops valid messages (calling an unset handler would
// throw); once the same page gets handlers, the very same messages are reported.
TEST(ArticleViewCoordinatorMessages, MessagesWithoutHandlersAreDroppedUntilHandlersCome)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Coordinator coordinator;
    ArticleView values = makeValues(makeDocument(), openPackage(dir, nvl::testing::fixtureReleaseID()));
    ASSERT_TRUE(coordinator.takeValues(values));
    ASSERT_FALSE(coordinator.onProgress());
    ASSERT_FALSE(coordinator.onReadingScroll());
    const QJsonObject position {{u"token"_s, coordinator.token()}, {u"fraction"_s, 0.5}};
    const QJsonObject direction {{u"token"_s, coordinator.token()}, {u"direction"_s, 1}};
    EXPECT_NO_THROW(coordinator.receiveMessage(position, true, 800.0));
    EXPECT_NO_THROW(coordinator.receiveMessage(direction, true, 800.0));

    Reports reports;
    reports.record(values);
    ASSERT_FALSE(coordinator.takeValues(values)) << "the handlers came with the same page";
    coordinator.receiveMessage(position, true, 800.0);
    coordinator.receiveMessage(direction, true, 800.0);
    ASSERT_EQ(reports.progress.size(), 1);
    EXPECT_EQ(reports.progress.first().fraction, 0.5);
    ASSERT_EQ(reports.scrolls.size(), 1);
    EXPECT_TRUE(reports.scrolls.first().hide);
}

// -- Scripts --------------------------------------------------------------------------

// The JSON literal a call passes to its script.
QJsonObject callArguments(const QString &call)
{
    const qsizetype open = call.lastIndexOf(u")({"_s);
    if (open < 0 || !call.endsWith(u");"_s)) {
        ADD_FAILURE() << "not a script call: " << call.right(200).toStdString();
        return {};
    }
    const QString literal = call.mid(open + 2, call.size() - open - 4);
    return json::parse(literal.toUtf8()).toObject();
}

TEST_F(CoordinatorTest, ScriptArgumentsAreJsonLiterals)
{
    const QString hostile = u"\"); alert('x'); (\"\\\u2028</script>"_s;
    const QString controls = Coordinator::controlsScriptCall(18, true, hostile, u"serif"_s, u"two"_s, false, true);
    EXPECT_EQ(callArguments(controls),
        (QJsonObject {{u"size"_s, 18}, {u"theme"_s, u"dark"_s}, {u"paper"_s, hostile}, {u"font"_s, u"serif"_s},
            {u"heading"_s, u"two"_s}, {u"scrollToTop"_s, false}, {u"reduceMotion"_s, true},
            {u"heldWidth"_s, QJsonValue::Null}}));
    EXPECT_EQ(callArguments(Coordinator::controlsScriptCall(18, false, u"white"_s, u"system"_s, {}, true, false))
                  .value(u"reduceMotion"_s),
        false);
    EXPECT_EQ(
        callArguments(Coordinator::controlsScriptCall(18, false, u"white"_s, u"system"_s, {}, false, false, 612.5))
            .value(u"heldWidth"_s),
        612.5);
    // The call ends in exactly one JSON literal: the hostile text cannot close it early.
    EXPECT_TRUE(controls.endsWith(QString::fromUtf8(json::write(callArguments(controls))) + u");"_s));
    EXPECT_TRUE(controls.contains(u"\\\"); alert('x'); (\\\""_s)) << controls.right(200).toStdString();
    EXPECT_TRUE(controls.contains(u"\"size\":18,"_s)) << "18 travels as 18, the page writes it as 18px";

    EXPECT_EQ(callArguments(Coordinator::findScriptCall(hostile, 2)),
        (QJsonObject {{u"query"_s, hostile}, {u"action"_s, 2}}));

    Coordinator coordinator;
    ArticleView values = makeValues(makeDocument(), database);
    values.resume = 0.75;
    ASSERT_TRUE(coordinator.takeValues(values));
    EXPECT_EQ(callArguments(coordinator.pageScriptCall()),
        (QJsonObject {{u"token"_s, coordinator.token()}, {u"resume"_s, 0.75}, {u"anchorID"_s, u""_s},
            {u"anchorOffset"_s, 0}, {u"publicAnchors"_s, QJsonArray {u"one"_s, u"two"_s}},
            {u"localAnchors"_s, QJsonArray {u"one"_s, u"two"_s, u"local"_s}},
            {u"previewTitle"_s, coordinator.previewTitle()}, {u"website"_s, website().text()}}));

    values.resumeAnchor = ReadingAnchor {u"two"_s, 300.5};
    ASSERT_FALSE(coordinator.takeValues(values));
    const QJsonObject withAnchor = callArguments(coordinator.pageScriptCall());
    EXPECT_EQ(withAnchor.value(u"anchorID"_s), u"two"_s);
    EXPECT_EQ(withAnchor.value(u"anchorOffset"_s), 300.5);
}

TEST(ArticleViewCoordinatorFind, ReadsTheAnswerAsTwoWholeNumbers)
{
    const QUuid id = QUuid::createUuid();
    struct Case
    {
        const char *name;
        QVariant answer;
        int total;
        int index;
    };
    const Case cases[] = {
        {"both", QVariantMap {{u"total"_s, 3.0}, {u"index"_s, 2.0}}, 3, 2},
        {"integers", QVariantMap {{u"total"_s, 4}, {u"index"_s, 1}}, 4, 1},
        {"index missing", QVariantMap {{u"total"_s, 5.0}}, 5, 0},
        {"both missing", QVariantMap {}, 0, 0},
        {"null total", QVariantMap {{u"total"_s, QVariant::fromValue(nullptr)}, {u"index"_s, 0.0}}, 0, 0},
        {"text", QVariantMap {{u"total"_s, u"3"_s}, {u"index"_s, 1.0}}, 0, 0},
        {"fraction", QVariantMap {{u"total"_s, 2.5}, {u"index"_s, 1.0}}, 0, 0},
        {"negative", QVariantMap {{u"total"_s, -1.0}, {u"index"_s, 0.0}}, 0, 0},
        {"too large", QVariantMap {{u"total"_s, 1e12}, {u"index"_s, 1.0}}, 0, 0},
        {"a list", QVariantList {3, 2}, 0, 0},
        {"nothing (a failed script)", QVariant(), 0, 0},
    };
    for (const Case &answer : cases) {
        SCOPED_TRACE(answer.name);
        EXPECT_EQ(Coordinator::findResult(id, answer.answer), (ArticleFindResult {id, answer.total, answer.index}));
    }
}

TEST(ArticleViewCoordinator, UnderPageColourFollowsTheTheme)
{
    EXPECT_EQ(Coordinator::underPageColor(false), QColor(Qt::white));
    const QColor dark = Coordinator::underPageColor(true);
    EXPECT_NEAR(dark.redF(), 0.122, 0.002);
    EXPECT_NEAR(dark.greenF(), 0.125, 0.002);
    EXPECT_NEAR(dark.blueF(), 0.133, 0.002);
    EXPECT_EQ(dark.alphaF(), 1.0);
}

} // namespace
