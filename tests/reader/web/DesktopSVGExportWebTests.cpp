/*
 * Exports SVG drawings to PNG through a web engine page and checks the pictures, the refusals and
 * several ways an export can end early. Some tests wait for the result with finish(); others
 * start() the export and call the exporter's callbacks while it runs or after it. Both read a
 * TaskOutcome, which holds the value or the error. An export ends once, and after that the
 * exporter has no page and ignores further callbacks. The exporter must live until then, since
 * destroying it ends the call with an error.
 */
#include "library/LibraryError.h"
#include "reader/DesktopSVGExport.h"
#include "reader/web/WebWait.h"
#include "support/GuiScreenshots.h"
#include "support/TaskOutcome.h"

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <gtest/gtest.h>
#include <ostream>
#include <signal.h>

using namespace Qt::StringLiterals;
using namespace nvl;
using nvl::testing::TaskOutcome;

namespace {

// The attributes follow the namespace, so callers choose only size and view box. Sources whose
// root itself must be wrong are written out by hand.
QByteArray svg(const QString &attributes, const QString &content = u"<rect width=\"10\" height=\"10\"/>"_s)
{
    return (u"<svg xmlns=\"http://www.w3.org/2000/svg\" "_s + attributes + u">"_s + content + u"</svg>"_s).toUtf8();
}

TaskOutcome<QByteArray> exported(const QByteArray &source)
{
    // The exporter is a local that has to outlive finish(); it is destroyed only after the outcome
    // is there.
    DesktopSVGExport exporter(source);
    return nvl::testing::finish(exporter.png());
}

QImage decodedPNG(const TaskOutcome<QByteArray> &outcome)
{
    // A failed export gives a null image, so the size checks of the callers fail with the
    // outcome's description and do not read a missing value.
    if (!outcome.value)
        return {};
    // Naming the format keeps Qt from accepting bytes of another image type.
    return QImage::fromData(*outcome.value, "PNG");
}

// Gives the message only for a script error. Success, another kind and another exception type all
// give nullopt, so a comparison with an expected message fails for each of them.
std::optional<QString> scriptError(const TaskOutcome<QByteArray> &outcome)
{
    if (!outcome.error)
        return std::nullopt;
    try {
        // An exception_ptr can be looked into only by throwing it again and catching it by type.
        std::rethrow_exception(outcome.error);
    } catch (const DesktopSVGExportError &error) {
        if (error.kind() == DesktopSVGExportError::Kind::script)
            return error.message();
    } catch (...) {
    }
    return std::nullopt;
}

struct SizeCase
{
    const char *name;
    QByteArray source;
    QSize pixels;
};

// GoogleTest finds this by argument lookup and prints the name in messages, not a dump of the
// struct's bytes.
void PrintTo(const SizeCase &size, std::ostream *out)
{
    *out << size.name;
}

class DesktopSVGExportSize : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(DesktopSVGExportSize, MakesTheLongerSide4096Pixels)
{
    const SizeCase &size = GetParam();
    const TaskOutcome<QByteArray> outcome = exported(size.source);
    ASSERT_TRUE(outcome.value) << outcome.describe();
    EXPECT_TRUE(outcome.value->startsWith("\x89PNG\r\n\x1a\n"));
    const QImage image = decodedPNG(outcome);
    ASSERT_FALSE(image.isNull());
    // The shorter side is 4096 times the ratio of the sides, rounded and at least 1. A 300 by 200
    // view box gives 2730.67, so 2731; 30 by 10 mm gives 1365.33, so 1365; 1 by 10000 gives 0.41,
    // which becomes 1. A width of 200 with the default height 150 gives 3072.
    EXPECT_EQ(image.size(), size.pixels);
}

// Without a view box and a size, the engine gives a drawing its default size of
// 300 × 150, and a missing height alone the default 150.
INSTANTIATE_TEST_SUITE_P(DesktopSVGExport, DesktopSVGExportSize,
    ::testing::Values(SizeCase {"WideDrawingScaledUp", svg(u"width=\"100\" height=\"50\""_s), QSize(4096, 2048)},
        SizeCase {"TallDrawingScaledDownToOnePixelWide", svg(u"width=\"1\" height=\"10000\""_s), QSize(1, 4096)},
        SizeCase {"PercentagesTakeTheViewBox", svg(u"width=\"100%\" height=\"100%\" viewBox=\"0 0 30 60\""_s),
            QSize(2048, 4096)},
        SizeCase {"OnePercentageTakesTheViewBox", svg(u"width=\"50%\" height=\"100\" viewBox=\"0 0 10 40\""_s),
            QSize(1024, 4096)},
        SizeCase {"ViewBoxAlone", svg(u"viewBox=\"-5 -5 300 200\""_s), QSize(4096, 2731)},
        SizeCase {"AbsoluteUnits", svg(u"width=\"30mm\" height=\"10mm\""_s), QSize(4096, 1365)},
        SizeCase {"NoSizeTakesTheNaturalSize", svg(QString()), QSize(4096, 2048)},
        SizeCase {"WidthAloneTakesTheNaturalSize", svg(u"width=\"200\""_s), QSize(4096, 3072)}),
    [](const ::testing::TestParamInfo<SizeCase> &info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char *name;
    QByteArray source;
    QString message;
};

void PrintTo(const RefusalCase &refusal, std::ostream *out)
{
    *out << refusal.name;
}

class DesktopSVGExportRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(DesktopSVGExportRefusal, FailsWithTheScriptError)
{
    const RefusalCase &refusal = GetParam();
    // Kept in the test and not made by exported(), because its page is asked for after the
    // failure.
    DesktopSVGExport exporter(refusal.source);
    const TaskOutcome<QByteArray> outcome = nvl::testing::finish(exporter.png());
    ASSERT_TRUE(outcome.finished);
    EXPECT_EQ(scriptError(outcome), refusal.message) << outcome.describe();
    EXPECT_EQ(exporter.page(), nullptr);
}

// "SVG" stands for input that is not XML or whose root is not an svg element in exactly the SVG
// namespace; "SVG size" for a proper root with a side of zero, where one such side is enough.
INSTANTIATE_TEST_SUITE_P(DesktopSVGExport, DesktopSVGExportRefusal,
    ::testing::Values(
        RefusalCase {"XHTMLRoot", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body/></html>", u"SVG"_s},
        RefusalCase {"SVGWithoutNamespace", "<svg width=\"10\" height=\"10\"><rect/></svg>", u"SVG"_s},
        RefusalCase {"SVGInAnotherNamespace",
            "<svg xmlns=\"http://www.w3.org/2000/svg#not\" width=\"10\" height=\"10\"/>", u"SVG"_s},
        RefusalCase {"PrefixedRootOfAnotherName", "<s:g xmlns:s=\"http://www.w3.org/2000/svg\"/>", u"SVG"_s},
        RefusalCase {"NotXML", "a drawing, honestly", u"SVG"_s},
        RefusalCase {"ZeroSize", svg(u"width=\"0\" height=\"0\""_s), u"SVG size"_s},
        RefusalCase {"ZeroWidth", svg(u"width=\"0\" height=\"10\""_s), u"SVG size"_s}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

TEST(DesktopSVGExport, KeepsTransparentPartsTransparent)
{
    // A red square on the left half of a drawing twice as wide as high; the right half is
    // empty, and a half-transparent stripe runs along the bottom.
    const TaskOutcome<QByteArray> outcome = exported(svg(u"width=\"100\" height=\"50\""_s,
        u"<rect width=\"50\" height=\"50\" fill=\"#ff0000\"/>"
        u"<rect y=\"40\" width=\"100\" height=\"10\" fill=\"#0000ff\" fill-opacity=\"0.5\"/>"_s));
    const QImage image = decodedPNG(outcome).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(4096, 2048)) << outcome.describe();
    nvl::testing::saveScreenshot(image, u"svg-export-transparency"_s);

    EXPECT_TRUE(image.hasAlphaChannel());
    // The scale is 40.96 pixels per unit. Pixel 1024, 800 is 25, 19.5 in the drawing, inside the
    // red square; 3072, 800 is 75, 19.5, where nothing is drawn.
    EXPECT_EQ(image.pixel(1024, 800), qRgba(255, 0, 0, 255));
    EXPECT_EQ(qAlpha(image.pixel(3072, 800)), 0);
    EXPECT_EQ(qAlpha(image.pixel(4095, 0)), 0);
    // This pixel is 75, 46.4 in the drawing, inside the stripe from 40 to 50. Half of 255 is
    // 127.5, hence 128 with a margin of 2. The ARGB32 format is not premultiplied, so blue stays
    // at 255.
    const QRgb stripe = image.pixel(3072, 1900);
    EXPECT_NEAR(qAlpha(stripe), 128, 2);
    EXPECT_EQ(qRed(stripe), 0);
    EXPECT_EQ(qBlue(stripe), 255);
}

TEST(DesktopSVGExport, KilledContentProcessGivesUnavailable)
{
    DesktopSVGExport exporter(svg(u"width=\"100\" height=\"50\""_s));
    const auto outcome = nvl::testing::start(exporter.png());
    const QPointer<QWebEnginePage> page = exporter.page();
    ASSERT_TRUE(page);
    // Killed the moment the page has loaded: the export has just handed its script over,
    // and the drawing it asks for takes far longer than the kill.
    qint64 killed = 0;
    // The page is also the context object, so the connection ends with it. The pid is checked
    // because kill() with 0 would signal the test's own process group.
    QObject::connect(page, &QWebEnginePage::loadingChanged, page, [&](const QWebEngineLoadingInfo &loading) {
        if (loading.status() == QWebEngineLoadingInfo::LoadSucceededStatus && page->renderProcessPid() > 0
            && ::kill(pid_t(page->renderProcessPid()), SIGKILL) == 0)
            killed = page->renderProcessPid();
    });

    ASSERT_TRUE(nvl::testing::waitUntil([&] { return outcome->finished; }));
    // Stays 0 if the kill was never sent or failed; the error below would then have another cause.
    ASSERT_NE(killed, 0);
    EXPECT_EQ(outcome->libraryError(), LibraryError::Kind::unavailable) << outcome->describe();
    EXPECT_FALSE(exporter.isExporting());
    EXPECT_EQ(exporter.page(), nullptr);
    // The exporter lets go of the page at once, but the object itself may be destroyed later from
    // the event loop, so its end is awaited.
    EXPECT_TRUE(nvl::testing::waitUntil([&] { return page.isNull(); }));
}

TEST(DesktopSVGExport, CallbacksAfterTheResultChangeNothing)
{
    DesktopSVGExport exporter(svg(u"width=\"100\" height=\"50\""_s));
    const auto outcome = nvl::testing::start(exporter.png());
    const QPointer<QWebEnginePage> page = exporter.page();
    // Read while the export runs, so that the late answer below carries the right id and can be
    // turned away only because the export is over.
    const QString callID = exporter.callID();
    ASSERT_TRUE(nvl::testing::waitUntil([&] { return outcome->finished; }));
    ASSERT_TRUE(outcome->value) << outcome->describe();
    const QByteArray png = *outcome->value;

    exporter.navigationFailed(u"late"_s);
    exporter.contentProcessTerminated();
    exporter.watchdogExpired();
    exporter.scriptAnswered(QJsonObject {{u"callID"_s, callID}, {u"error"_s, u"SVG"_s}});
    exporter.pageLoaded();

    EXPECT_EQ(outcome->value, png);
    EXPECT_FALSE(outcome->error);
    EXPECT_FALSE(exporter.isExporting());
    EXPECT_EQ(exporter.page(), nullptr);
    EXPECT_TRUE(nvl::testing::waitUntil([&] { return page.isNull(); }));
}

TEST(DesktopSVGExport, AnswerUnderAnotherCallIDIsNoAnswer)
{
    DesktopSVGExport exporter(svg(u"width=\"100\" height=\"50\""_s));
    const auto outcome = nvl::testing::start(exporter.png());
    // Three answers that must not count: a foreign id, no id, and a value that is no object. The
    // export has to go on and later accept the real one.
    exporter.scriptAnswered(QJsonObject {{u"callID"_s, u"another"_s}, {u"error"_s, u"SVG"_s}});
    exporter.scriptAnswered(QJsonObject {{u"error"_s, u"SVG"_s}});
    exporter.scriptAnswered(u"SVG"_s);
    EXPECT_TRUE(exporter.isExporting());

    ASSERT_TRUE(nvl::testing::waitUntil([&] { return outcome->finished; }));
    EXPECT_EQ(decodedPNG(*outcome).size(), QSize(4096, 2048)) << outcome->describe();
}

TEST(DesktopSVGExport, AnswerThatIsNoPNGIsCorrupt)
{
    DesktopSVGExport exporter(svg(u"width=\"100\" height=\"50\""_s));
    const auto outcome = nvl::testing::start(exporter.png());
    const QPointer<QWebEnginePage> page = exporter.page();
    // The call id and the base64 are valid, so the answer gets as far as the check of the decoded
    // bytes, which do not begin like a PNG.
    exporter.scriptAnswered(QJsonObject {
        {u"callID"_s, exporter.callID()}, {u"value"_s, QString::fromLatin1(QByteArray("GIF89a").toBase64())}});

    ASSERT_TRUE(nvl::testing::waitUntil([&] { return outcome->finished; }));
    EXPECT_EQ(outcome->libraryError(), LibraryError::Kind::corrupt) << outcome->describe();
    EXPECT_EQ(exporter.page(), nullptr);
    EXPECT_TRUE(nvl::testing::waitUntil([&] { return page.isNull(); }));
}

TEST(DesktopSVGExport, WatchdogEndsAnExportWithUnavailable)
{
    DesktopSVGExport exporter(svg(u"width=\"100\" height=\"50\""_s));
    const auto outcome = nvl::testing::start(exporter.png());
    // Called directly, so the test does not have to wait for the real time limit.
    exporter.watchdogExpired();

    ASSERT_TRUE(nvl::testing::waitUntil([&] { return outcome->finished; }));
    EXPECT_EQ(outcome->libraryError(), LibraryError::Kind::unavailable) << outcome->describe();
    EXPECT_EQ(exporter.page(), nullptr);
}

TEST(DesktopSVGExport, ExporterGoneWhileExportingEndsTheCall)
{
    auto exporter = std::make_unique<DesktopSVGExport>(svg(u"width=\"100\" height=\"50\""_s));
    const auto outcome = nvl::testing::start(exporter->png());
    const QPointer<QWebEnginePage> page = exporter->page();
    // The running call outlives its exporter here: the outcome must still be filled in, or whoever
    // awaits it would wait forever, and the page must go too.
    exporter.reset();

    ASSERT_TRUE(nvl::testing::waitUntil([&] { return outcome->finished && page.isNull(); }));
    EXPECT_EQ(outcome->libraryError(), LibraryError::Kind::unavailable) << outcome->describe();
}

} // namespace
