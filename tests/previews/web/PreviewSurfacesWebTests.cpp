/*
 * Exercises the widgets around the web preview: the figure and web sheet with its zoom, saves and
 * full-screen window, and the sheet that keeps a skill for offline reading. PreviewSurfaces builds
 * an environment whose file panels, link opener and conversions are under the test's control, and
 * its show() takes ownership of the widget under test. SkillSheet adds a store whose transport
 * reads the same fake site as the web engine, so one published page can be both shown live and
 * downloaded. Most steps finish in the event loop, so the tests wait for a state before they check
 * what follows from it.
 */
#include "library/ReaderBytes.h"
#include "library/ReaderDestination.h"
#include "library/ReaderImageSnapshot.h"
#include "model/Copy.h"
#include "platform/ui/ElidedLabel.h"
#include "previews/LinkedContentView.h"
#include "previews/LinkedPreviewCoordinator.h"
#include "previews/LinkedPreviewWebWidget.h"
#include "previews/OfflineSkillView.h"
#include "previews/PreviewEnvironment.h"
#include "previews/PreviewImageWindow.h"
#include "previews/SkillPDFView.h"
#include "previews/web/PreviewWebSite.h"
#include "reader/web/WebWait.h"
#include "skills/OfflineSkillStore.h"
#include "skills/SkillFixtures.h"
#include "support/FakeTransport.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"
#include "support/RecordingUrlOpener.h"
#include "support/ScriptedFilePanels.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <QWheelEvent>
#include <algorithm>
#include <cairo-pdf.h>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::previewSite;
using testing::waitUntil;

const Copy english(Language::en);

// The control of `view` whose accessible name is the English text of `key`.
QAbstractButton *control(QWidget &view, const CopyKey &key)
{
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
        // The visible text counts as well as the accessible name. Hidden buttons are found too,
        // which lets a test ask whether a control is hidden, and the first match wins.
        if (button->accessibleName() == english[key] || button->text() == english[key])
            return button;
    }
    return nullptr;
}

QByteArray pngOf(const QSize &size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Marks the middle third. For 300 × 200 the mark starts at (100, 66) and measures 100 × 67,
    // because the point is divided as integers while QSize rounds.
    QPainter(&image).fillRect(QRect(QPoint(size.width() / 3, size.height() / 3), size / 3), Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray drawing = R"(<svg xmlns="http://www.w3.org/2000/svg" width="60" height="40">)"
                           R"(<rect width="60" height="40" fill="teal"/></svg>)";

// A PDF of `pages` pages, each with its number written large.
QByteArray pdfOfPages(int pages)
{
    QByteArray pdf;
    // Cairo hands over the file in pieces. The callback must convert to a plain C function pointer
    // and so cannot capture, which is why the byte array travels as the closure argument. The page
    // measures 300 × 400 points.
    cairo_surface_t *surface = cairo_pdf_surface_create_for_stream(
        [](void *closure, const unsigned char *data, unsigned int length) {
            static_cast<QByteArray *>(closure)->append(reinterpret_cast<const char *>(data), qsizetype(length));
            return CAIRO_STATUS_SUCCESS;
        },
        &pdf, 300, 400);
    cairo_t *cr = cairo_create(surface);
    for (int page = 1; page <= pages; ++page) {
        cairo_set_source_rgb(cr, 0.2, 0.3, 0.6);
        cairo_set_font_size(cr, 120);
        cairo_move_to(cr, 110, 250);
        cairo_show_text(cr, QByteArray::number(page).constData());
        // Ends the page and starts the next one blank, so the loop leaves exactly as many pages as
        // it has turns.
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    // Finishing writes the rest of the file through the callback, so pdf is complete only after
    // this. The status is read afterwards to include errors from those last writes, and before the
    // surface is destroyed. On an error the caller gets an empty array.
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written ? pdf : QByteArray();
}

// Some of the blue the manual's page numbers are written in.
bool hasPageInk(const QImage &image)
{
    // Looks at every second pixel both ways, a quarter of them all. The strokes of a digit drawn
    // at size 120 are far too thick to slip between.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb pixel = image.pixel(x, y);
            // The ink of pdfOfPages, 0.2, 0.3 and 0.6, is about (51, 77, 153) and lies within all
            // three limits. White paper fails on red and green.
            if (qBlue(pixel) > 120 && qRed(pixel) < 90 && qGreen(pixel) < 110)
                return true;
        }
    }
    return false;
}

// Shared ground for the sheet tests. The environment is handed to every widget, while panels and
// opener are also kept under their own types so that a test can answer a save request and read
// which links were opened.
class PreviewSurfaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        environment->panels = panels;
        environment->opener = opener;
        // The prefix keeps the input readable in the output, so a saved file shows which bytes
        // were converted without anything being drawn.
        environment->pngFromSVG = [](QByteArray svg) -> QCoro::Task<QByteArray> { co_return "PNG:" + svg; };
        environment->downloadManual = [](Url) -> QCoro::Task<QByteArray> { co_return QByteArray("%PDF-"); };
    }

    // Shows `view` as the whole of a top-level window.
    template<typename View> View &show(View *view)
    {
        // Takes ownership and deletes the widget shown before, so a reference from an earlier call
        // is no longer valid after this.
        window.reset(view);
        view->resize(960, 680);
        view->show();
        // An EXPECT, because a fatal assertion cannot be used in a function that returns a value.
        EXPECT_TRUE(nvl::testing::waitForExposed(view));
        return *view;
    }

    // Shortcuts (Escape, the arrow keys) act in the active window only; keys are then
    // sent to the window, the way the platform delivers them.
    static ::testing::AssertionResult activate(QWidget &view) { return nvl::testing::activateWindow(view); }

    QTemporaryDir folder;
    std::shared_ptr<testing::ScriptedFilePanels> panels = std::make_shared<testing::ScriptedFilePanels>();
    std::shared_ptr<testing::RecordingUrlOpener> opener = std::make_shared<testing::RecordingUrlOpener>();
    std::shared_ptr<PreviewEnvironment> environment = std::make_shared<PreviewEnvironment>();
    // Declared last and so destroyed first: the widget goes while the environment, the panels and
    // the folder it may use still exist.
    std::unique_ptr<QWidget> window;
};

// -- The figure sheet -----------------------------------------------------------------

TEST_F(PreviewSurfaces, ZoomPressesReach400AndFitReturnsTo100)
{
    const ReaderDestination figure = ReaderDestination::image(
        ReaderImageSnapshot::make(u"fig-zoom"_s, u"Growth curve"_s, {u"image/png"_s, pngOf({300, 200}, Qt::yellow)}));
    bool closed = false;
    // The fourth argument is what Done runs. A view made without it is embedded and hides its Done
    // button.
    auto &view = show(new LinkedContentView(
        figure, english, {}, [&] { closed = true; }, environment));
    QAbstractButton *zoomIn = control(view, "imageZoomIn"_copy);
    QAbstractButton *zoomOut = control(view, "imageZoomOut"_copy);
    QAbstractButton *fit = control(view, "imageFit"_copy);
    ASSERT_TRUE(zoomIn && zoomOut && fit);
    EXPECT_FALSE(zoomIn->isEnabled()) << "nothing zooms before the figure is shown";
    ASSERT_TRUE(waitUntil([&] { return view.controls().loadState() == PreviewState::ready; }));

    EXPECT_EQ(fit->text(), u"100%"_s);
    EXPECT_FALSE(zoomOut->isEnabled());
    // Each press adds 25 points, so twelve lead from 100 to 100 + 12 × 25 = 400, where the button
    // switches off. The check inside the loop catches a limit that comes too early.
    for (int press = 0; press < 12; ++press) {
        ASSERT_TRUE(zoomIn->isEnabled()) << "press " << press;
        QTest::mouseClick(zoomIn, Qt::LeftButton);
    }
    EXPECT_EQ(fit->text(), u"400%"_s);
    EXPECT_FALSE(zoomIn->isEnabled());
    EXPECT_TRUE(zoomOut->isEnabled());
    // The label and the web view are separate receivers of the zoom, so both are checked: 400% on
    // the button must be 4.0 in the coordinator.
    EXPECT_EQ(view.webWidget()->coordinator()->magnification(), 4.0) << "the web view was not told";

    QTest::mouseClick(zoomOut, Qt::LeftButton);
    EXPECT_EQ(fit->text(), u"375%"_s);
    QTest::mouseClick(fit, Qt::LeftButton);
    EXPECT_EQ(fit->text(), u"100%"_s);
    EXPECT_FALSE(zoomOut->isEnabled());
    EXPECT_EQ(view.webWidget()->coordinator()->magnification(), 1.0);

    // Done is the sheet's Escape.
    ASSERT_TRUE(activate(view));
    QTest::keyClick(view.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return closed; }));
}

TEST_F(PreviewSurfaces, TheSVGOriginalReplacesTheFigureAndBringsTheSaveButtons)
{
    // The verified original waits in the figure's cache folder under its digest.
    ReaderResource original;
    original.url = Url(u"https://norvale.example/media/chart.svg"_s);
    original.mimeType = u"image/svg+xml"_s;
    // Length and digest are taken from the same bytes that are written to the cache below, so the
    // file matches its description and its name.
    original.bytes = drawing.size();
    original.sha256 = ReaderBytes::digest(drawing);
    QFile cached(folder.filePath(original.sha256));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write(drawing);
    // Closed before the view is made, so that all the bytes are on disk when the sheet looks for
    // them.
    cached.close();

    const ReaderDestination figure = ReaderDestination::image(ReaderImageSnapshot::make(u"fig-chart"_s,
        u"Chart: sales/costs"_s, {u"image/png"_s, pngOf({400, 260}, Qt::white)}, std::nullopt,
        Url(u"https://norvale.example/en/blog/chart/"_s), Url(u"https://norvale.example/en/blog/post/#chart"_s),
        original, folder.path()));
    auto &view = show(new LinkedContentView(
        figure, english, {}, [] {}, environment));
    QAbstractButton *savePNG = view.findChild<QAbstractButton *>(u"saveFullImagePNG"_s);
    QAbstractButton *saveSVG = control(view, "svgSave"_copy);
    ASSERT_TRUE(savePNG && saveSVG);

    ASSERT_TRUE(waitUntil([&] { return view.verifiedImage().has_value(); })) << "no upgrade";
    // The upgraded figure gets an id of its own, with "-svg" added, and its content key changes
    // with it. The web view thus has new content, so ready is awaited below only once the upgrade
    // is in.
    EXPECT_EQ(view.verifiedImage()->id, u"fig-chart-svg"_s);
    EXPECT_EQ(view.verifiedImage()->svg, drawing);
    EXPECT_FALSE(view.loadingOriginal());
    EXPECT_EQ(LinkedContentView::contentKey(view.shownDestination()), u"image:fig-chart-svg"_s);
    ASSERT_TRUE(waitUntil([&] { return view.controls().loadState() == PreviewState::ready; }));
    // The save buttons belong to the verified original, so they are awaited after the upgrade and
    // not when the sheet opens.
    ASSERT_TRUE(waitUntil([&] { return savePNG->isVisible() && savePNG->isEnabled(); }));
    EXPECT_TRUE(saveSVG->isVisible());

    testing::saveScreenshot(view, u"preview-sheet-figure"_s);

    // Saving as PNG offers the cleaned title and writes the drawing's PNG.
    QTest::mouseClick(savePNG, Qt::LeftButton);
    // The save is still waiting for an answer from the file panel, and during that time the other
    // save button is off.
    EXPECT_FALSE(saveSVG->isEnabled()) << "one image save at a time";
    ASSERT_EQ(panels->saveRequests.size(), 1);
    // The colon and the slash of "Chart: sales/costs" each become a hyphen, and the extension is
    // added.
    EXPECT_EQ(panels->saveRequests[0].suggestedName, u"Chart- sales-costs.png"_s);
    const QString target = folder.filePath(u"chart.png"_s);
    ASSERT_TRUE(panels->answer(QUrl::fromLocalFile(target)));
    // The button comes back when the save has ended, so the file can be read only after this.
    ASSERT_TRUE(waitUntil([&] { return saveSVG->isEnabled(); }));
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The converter's prefix followed by the drawing shows that the SVG original was converted,
    // and not that the white preview PNG was copied.
    EXPECT_EQ(written.readAll(), "PNG:" + drawing);

    // View online opens the figure's source page.
    QTest::mouseClick(control(view, "viewOnline"_copy), Qt::LeftButton);
    ASSERT_EQ(opener->opened.size(), 1);
    // The figure has two page addresses. The one opened is the chart's own page, not the anchor in
    // the post.
    EXPECT_EQ(opener->opened[0], Url(u"https://norvale.example/en/blog/chart/"_s));
}

TEST_F(PreviewSurfaces, AFigureWithoutAnOriginalShowsNoSpinnerAndNoSaves)
{
    const ReaderDestination figure = ReaderDestination::image(
        ReaderImageSnapshot::make(u"fig-plain"_s, QString(), {u"image/png"_s, pngOf({100, 80}, Qt::green)}));
    // Neither callback is given here, which makes this the embedded form: no Done button and a
    // smaller minimum size than the sheet's 460 × 330.
    auto &view = show(new LinkedContentView(figure, english, {}, {}, environment));
    ASSERT_TRUE(waitUntil([&] { return view.controls().loadState() == PreviewState::ready; }));
    EXPECT_FALSE(view.loadingOriginal());
    // An empty caption falls back to the general title in the interface language.
    EXPECT_EQ(view.title(), english["imagePreview"_copy]);
    EXPECT_FALSE(view.findChild<QAbstractButton *>(u"saveFullImagePNG"_s)->isVisible());
    EXPECT_FALSE(control(view, "done"_copy)->isVisible()) << "embedded: no Done";
    EXPECT_EQ(view.minimumSize(), QSize(330, 280));
}

// A title longer than the row has room for ends in an ellipsis within its own place and
// leaves the controls theirs; with room it shows whole.
TEST_F(PreviewSurfaces, ALongTitleEndsInAnEllipsisBeforeTheControls)
{
    const QString title = u"Four tasks competing for one budget, where every arrow is a switch with its own cost"_s;
    const ReaderDestination figure = ReaderDestination::image(
        ReaderImageSnapshot::make(u"fig-long"_s, title, {u"image/png"_s, pngOf({300, 200}, Qt::yellow)}));
    auto &view = show(new LinkedContentView(
        figure, english, {}, [] {}, environment));
    const QList<ElidedLabel *> headings = view.findChildren<ElidedLabel *>();
    ASSERT_EQ(headings.size(), 1);
    ElidedLabel &heading = *headings.first();
    QAbstractButton *done = control(view, "done"_copy);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(heading.fullText(), title);
    // The accessible name keeps the whole title even while the drawn text is cut.
    EXPECT_EQ(heading.accessibleName(), title);

    // The title's width in the heading's own font. Adding 700 for the controls and margins gives a
    // window in which nothing needs cutting, whatever font the machine has.
    const int whole = QFontMetrics(heading.font()).horizontalAdvance(title);
    struct Case
    {
        const char *name;
        int width;
        bool elided;
    };
    for (const Case &c : {Case {"the smallest sheet", 460, true}, Case {"room enough", whole + 700, false}}) {
        SCOPED_TRACE(c.name);
        view.resize(c.width, 680);
        // A resize reaches the layout later, so the new width alone is not enough: Done must also
        // have moved inside the window before positions are compared.
        ASSERT_TRUE(waitUntil([&] { return view.width() == c.width && done->geometry().right() < view.width(); }));
        ASSERT_TRUE(waitUntil([&] { return heading.text().endsWith(u"\u2026"_s) == c.elided; }))
            << "the title reads " << heading.text().toStdString();
        // Measures the text as shown, ellipsis included, against the space the label really has.
        EXPECT_LE(QFontMetrics(heading.font()).horizontalAdvance(heading.text()), heading.contentsRect().width());
        EXPECT_EQ(heading.text() == title, !c.elided);
        if (c.elided) {
            // Without its last character, the ellipsis, what is shown must be a beginning of the
            // title.
            EXPECT_TRUE(title.startsWith(heading.text().chopped(1))) << "cut anywhere but at its end";
        }
        for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
            // Positions are relative to the parent, so only visible buttons in the same parent as
            // the heading can be compared with it.
            if (button->isVisible() && button->parentWidget() == heading.parentWidget()) {
                EXPECT_GT(button->x(), heading.geometry().right())
                    << button->accessibleName().toStdString() << " lies under the title";
            }
        }
    }
}

TEST_F(PreviewSurfaces, FullScreenOpensOneWindowThatIsForgottenWhenItCloses)
{
    // A drawing without an article address: saved from the full-screen window only.
    const ReaderDestination figure = ReaderDestination::image(ReaderImageSnapshot::make(u"fig-full"_s, u"Org chart"_s,
        {u"image/png"_s, pngOf({200, 120}, Qt::cyan)}, ReaderImageSnapshot::Data {u"image/svg+xml"_s, drawing}));
    auto &view = show(new LinkedContentView(
        figure, english, {}, [] {}, environment));
    ASSERT_TRUE(waitUntil([&] { return view.controls().loadState() == PreviewState::ready; }));
    // The drawing came with the figure and no original is attached, so the sheet itself offers no
    // save. The expanded view further down does.
    EXPECT_FALSE(view.findChild<QAbstractButton *>(u"saveFullImagePNG"_s)->isVisible());
    QAbstractButton *fullScreen = control(view, "imageFullscreen"_copy);
    ASSERT_TRUE(fullScreen && fullScreen->isEnabled());

    QTest::mouseClick(fullScreen, Qt::LeftButton);
    // The pointer turns null when the window is destroyed, which is how the test sees that it is
    // gone. The local name hides the fixture's window, which goes on owning the sheet.
    const QPointer<PreviewImageWindow> window = view.controls().imageWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Org chart"_s);
    EXPECT_EQ(window->minimumSize(), QSize(620, 460));
    // The window system decides when full screen takes effect, so the state is awaited and not
    // read at once.
    ASSERT_TRUE(waitUntil([&] { return window->isFullScreen(); })) << "never asked into full screen";
    LinkedContentView &expanded = window->content();
    EXPECT_TRUE(expanded.expanded());
    EXPECT_FALSE(control(expanded, "imageFullscreen"_copy)->isVisible()) << "no Full screen inside full screen";
    ASSERT_TRUE(waitUntil([&] { return expanded.controls().loadState() == PreviewState::ready; }));
    // The sheet's figure has a PNG and a drawing, and the expanded view hands the drawing to the
    // web view.
    EXPECT_EQ(expanded.webWidget()->coordinator()->image()->mime, u"image/svg+xml"_s) << "the drawing is shown";
    EXPECT_TRUE(expanded.findChild<QAbstractButton *>(u"saveFullImagePNG"_s)->isVisible());

    // A second press brings the same window back into full screen.
    window->showNormal();
    QTest::mouseClick(fullScreen, Qt::LeftButton);
    // The same pointer as before means that the press reused the open window instead of making a
    // second one.
    EXPECT_EQ(view.controls().imageWindow(), window.data());
    EXPECT_TRUE(window->isFullScreen());

    // Done closes it through its own close path; the sheet forgets it and makes a new one.
    QTest::mouseClick(control(expanded, "done"_copy), Qt::LeftButton);
    // The sheet lets go of the window at once, but the object is destroyed only when the event
    // loop runs again, hence the wait on the next line.
    EXPECT_EQ(view.controls().imageWindow(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); })) << "the closed window was kept";
    QTest::mouseClick(fullScreen, Qt::LeftButton);
    ASSERT_NE(view.controls().imageWindow(), nullptr);
    EXPECT_TRUE(view.controls().imageWindow()->isVisible());
    const QPointer<PreviewImageWindow> second = view.controls().imageWindow();
    ASSERT_TRUE(waitUntil([&] { return second->content().controls().loadState() == PreviewState::ready; }));
    testing::saveScreenshot(*second, u"preview-full-screen-figure"_s);
    // Closes the second window and waits for its end, so that none is left when the fixture
    // deletes the sheet.
    second->close();
    ASSERT_TRUE(waitUntil([&] { return second.isNull(); }));
}

TEST_F(PreviewSurfaces, AWebPageGoesBackAndShowsItsErrorPanel)
{
    // The site is shared with the other web tests, so these pages have a path of their own and
    // replace none of theirs.
    previewSite().put("/surface/start", "<!doctype html><p>start</p>", "text/html");
    previewSite().put("/surface/next", "<!doctype html><p>next</p>", "text/html");
    previewSite().put("/surface/gone", {"<!doctype html><p>gone</p>", "text/html", 404, {}, {}});
    const QUrl start(u"http://any.example/surface/start"_s);
    QList<std::optional<QUrl>> pages;
    auto &view = show(new LinkedContentView(
        ReaderDestination::web(Url(start.toString())), english,
        [&](const std::optional<QUrl> &url) { pages.append(url); }, [] {}, environment));
    // Until a better name is known, a web link is titled by its host.
    EXPECT_EQ(view.title(), u"any.example"_s);
    QAbstractButton *back = control(view, "linkedContentBack"_copy);
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(waitUntil([&] { return view.controls().loadState() == PreviewState::ready; }));
    EXPECT_FALSE(back->isEnabled());
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(pages.last(), start);

    // Goes straight to the web view, past the sheet, so the Back button can come on only through
    // what the coordinator reports.
    view.webWidget()->webView()->setUrl(QUrl(u"http://any.example/surface/next"_s));
    ASSERT_TRUE(waitUntil([&] { return back->isEnabled(); })) << "Back never came on";
    QTest::mouseClick(back, Qt::LeftButton);
    // Both conditions are awaited together: the address must be the first page again, and Back
    // must be off because nothing lies before it.
    ASSERT_TRUE(waitUntil([&] { return pages.last() == start && !back->isEnabled(); }));

    // A failed page: the panel with its own Reload covers the content.
    view.webWidget()->webView()->setUrl(QUrl(u"http://any.example/surface/gone"_s));
    ASSERT_TRUE(waitUntil([&] { return view.controls().loadState() == PreviewState::failed; }));
    // A failure passes on no address, so whoever listens does not keep the address of a page that
    // was not shown.
    EXPECT_EQ(pages.last(), std::nullopt);
    QLabel *message = nullptr;
    for (QLabel *label : view.findChildren<QLabel *>()) {
        if (label->text() == english["linkedContentError"_copy])
            message = label;
    }
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->isVisible());
    QPushButton *panelReload = nullptr;
    for (QPushButton *button : view.findChildren<QPushButton *>()) {
        if (button->text() == english["linkedContentReload"_copy])
            panelReload = button;
    }
    ASSERT_TRUE(panelReload && panelReload->isVisible());
    // Kept for comparison: a press must produce a command that differs from the one before it, or
    // the web view would take it for a repeat and ignore it.
    const std::optional<PreviewCommand> before = view.controls().command();
    QTest::mouseClick(panelReload, Qt::LeftButton);
    ASSERT_TRUE(view.controls().command().has_value());
    EXPECT_EQ(view.controls().command()->kind, PreviewCommand::Kind::reload);
    EXPECT_NE(view.controls().command(), before);
    // The coordinator remembers the id of the last command it took. Equal ids show that the press
    // went through the sheet to the web view.
    EXPECT_EQ(view.webWidget()->coordinator()->lastCommand(), view.controls().command()->id) << "the view never ran it";
    testing::saveScreenshot(view, u"preview-sheet-web-failed"_s);
}

TEST_F(PreviewSurfaces, TheSheetIsWindowModalAndDoneClosesIt)
{
    auto *parent = new QWidget;
    // The fixture now owns the parent, and the sheet is opened over it.
    show(parent);
    bool closed = false;
    // Tells at the end whether the dialog was destroyed or only hidden.
    const QPointer<QDialog> sheet = LinkedContentView::openSheet(
        parent,
        ReaderDestination::image(
            ReaderImageSnapshot::make(u"fig-sheet"_s, u"Sheet"_s, {u"image/png"_s, pngOf({80, 60}, Qt::red)})),
        english, [&] { closed = true; }, environment);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    auto *view = sheet->findChild<LinkedContentView *>();
    ASSERT_NE(view, nullptr);
    // The sheet form has a larger minimum than the embedded form's 330 × 280, as its header also
    // holds Done.
    EXPECT_EQ(view->minimumSize(), QSize(460, 330));
    EXPECT_EQ(view->sizeHint(), QSize(960, 680));
    QTest::mouseClick(control(*view, "done"_copy), Qt::LeftButton);
    // The callback has run by the time the click returns, while the dialog object itself goes
    // later.
    EXPECT_TRUE(closed);
    ASSERT_TRUE(waitUntil([&] { return sheet.isNull(); })) << "the closed sheet was kept";
}

TEST(PreviewDesktopEnvironment, SavesPNGDrawnFromTheSVG)
{
    const std::shared_ptr<PreviewEnvironment> desktop = PreviewEnvironment::desktop(nullptr);
    const testing::TaskOutcome<QByteArray> png = testing::finish(desktop->pngFromSVG(drawing), testing::webDeadline);
    ASSERT_TRUE(png.value) << png.describe();
    const QImage image = QImage::fromData(*png.value, "PNG");
    ASSERT_FALSE(image.isNull());
    // The drawing is 60 × 40. Its longer side becomes 4096 and the other 4096 × 40 / 60 = 2730.67,
    // rounded to 2731.
    EXPECT_EQ(image.size(), QSize(4096, 2731)) << "the longer side is 4096 pixels";
    // The rectangle fills the whole drawing, so the middle pixel has its exact colour if it was
    // really drawn.
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), QColor(u"teal"_s));
}

// -- The skill sheet ------------------------------------------------------------------

class SkillSheet : public PreviewSurfaces
{
protected:
    void SetUp() override
    {
        PreviewSurfaces::SetUp();
        // The store downloads from the same site that serves the web engine, so publish() has to
        // put each page only once.
        transport = std::make_shared<testing::FakeTransport>(previewSite());
        store = std::make_unique<OfflineSkillStore>(folder.filePath(u"Skills"_s), transport);
    }

    void TearDown() override
    {
        // The sheet works on a reference to the store, so it must go first. Left to the
        // destructors the order would be the reverse, since members of this class are destroyed
        // before the window held by the base class.
        window.reset();
        store.reset();
    }

    // Puts a skill page (with a manual when given) on the site, at the same path for the
    // store's transport and for the web engine.
    SkillLink publish(const QString &slug, const std::optional<QByteArray> &manual = std::nullopt)
    {
        const SkillLink link = testing::skillLink(u"en"_s, slug);
        std::optional<QString> manualPath;
        if (manual) {
            manualPath = testing::manualPath(slug);
            previewSite().put(manualPath->toUtf8(), *manual, "application/pdf");
        }
        // The title and the two steps are what the store reads back out of the page, so the tests
        // compare the saved text with these words.
        previewSite().put(testing::pageTarget(link),
            testing::skillPage(link, u"Mind mapping"_s,
                {u"Start with one word in the middle."_s, u"Branch out with what it brings to mind."_s}, manualPath),
            "text/html; charset=utf-8");
        return link;
    }

    // The page as the web engine reaches it: plain http through the loopback proxy.
    static Url online(const SkillLink &link) { return Url(u"http://any.example"_s + link.url.url().path()); }

    OfflineSkillView &open(const SkillLink &link, Language language = Language::en)
    {
        // Goes through show(), so opening another sheet deletes the one before. The loops over
        // languages rely on that.
        return show(new OfflineSkillView(
            link, online(link), *store, Copy(language), [] {}, environment));
    }

    std::shared_ptr<testing::FakeTransport> transport;
    std::unique_ptr<OfflineSkillStore> store;
};

TEST_F(SkillSheet, DownloadWaitsForTheSkillPageItselfToLoad)
{
    const SkillLink link = publish(u"mind-mapping"_s);
    OfflineSkillView &sheet = open(link, Language::th);
    auto *download = sheet.findChild<QPushButton *>(u"offline-skill-download"_s);
    ASSERT_NE(download, nullptr);
    // Checked right after opening, before the event loop has given the lookup a chance to answer.
    EXPECT_FALSE(download->isEnabled()) << "disabled while the saved copy is looked up";
    EXPECT_EQ(download->text(), u"ดาวน์โหลดไว้อ่านออฟไลน์"_s);

    // The lookup has ended without a saved copy, and only then is the live page made.
    ASSERT_TRUE(waitUntil([&] { return !sheet.loading() && sheet.livePreview(); }));
    EXPECT_FALSE(sheet.saved().has_value());
    LinkedContentView &live = *sheet.livePreview();
    EXPECT_NE(live.controls().loadState(), PreviewState::ready);
    EXPECT_FALSE(download->isEnabled()) << "enabled before the page has loaded";
    ASSERT_TRUE(waitUntil([&] { return live.controls().loadState() == PreviewState::ready; }));
    // A wait of its own, because the sheet hears of the page's readiness through a report and then
    // updates the button.
    ASSERT_TRUE(waitUntil([&] { return download->isEnabled(); }));
    EXPECT_TRUE(sheet.previewIsOriginal());

    testing::saveScreenshot(sheet, u"offline-skill-sheet-live"_s);

    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_FALSE(download->isEnabled()) << "one download at a time";
    // Both conditions are needed: the saved copy and the end of the download are separate states,
    // and the button is checked right after.
    ASSERT_TRUE(waitUntil([&] { return sheet.saved().has_value() && !sheet.downloading(); }));
    EXPECT_EQ(sheet.saved()->title(), u"Mind mapping"_s);
    EXPECT_EQ(sheet.livePreview(), nullptr) << "the live page gave way to the saved text";
    EXPECT_EQ(download->text(), u"ดาวน์โหลดอีกครั้ง"_s);
    EXPECT_TRUE(download->isEnabled());
    auto *body = sheet.findChild<QScrollArea *>(u"offline-skill-body"_s);
    ASSERT_TRUE(body && body->isVisible());
    QStringList texts;
    // The order matters in the comparison below: the title first, then the steps as on the page.
    // Any further label in the body would make it fail.
    for (const QLabel *label : body->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_EQ(texts,
        (QStringList {
            u"Mind mapping"_s, u"Start with one word in the middle."_s, u"Branch out with what it brings to mind."_s}));
    EXPECT_EQ(sheet.findChild<QPushButton *>(u"offline-skill-open-pdf"_s)->isVisible(), false) << "no manual saved";
    testing::saveScreenshot(sheet, u"offline-skill-sheet-saved"_s);
}

// The first and last columns of `button` as drawn that hold its label's ink (darker than
// the top of the same column: the button's face shades from top to bottom), inside its
// frame; nothing when it draws no label.
std::optional<std::pair<int, int>> labelInk(QPushButton &button)
{
    const QImage image = button.grab().toImage();
    std::optional<std::pair<int, int>> span;
    // Leaves out three columns at each side, and some rows at top and bottom, so that the button's
    // frame is not taken for ink.
    for (int x = 3; x < image.width() - 3; ++x) {
        // The lightness near the top of this column is the measure for the rest of it, so the test
        // holds for light and tinted buttons. It needs text darker than the face.
        const int face = image.pixelColor(x, 4).lightness();
        for (int y = 5; y < image.height() - 4; ++y) {
            if (image.pixelColor(x, y).lightness() < face - 50) {
                // The first column with ink sets both ends and later ones move only the right end:
                // ink in columns 12 to 60 gives (12, 60). One dark pixel settles a column, hence
                // the break.
                span = span ? std::pair(span->first, x) : std::pair(x, x);
                break;
            }
        }
    }
    return span;
}

// The header's buttons leave a margin on both sides of their labels, in every language
// and in both wordings of the download button, laid out in a window on the screen.
TEST_F(SkillSheet, TheHeaderButtonsFitTheirLabelsInEveryLanguage)
{
    const auto fits = [](QPushButton *button) {
        const QFontMetrics metrics = button->fontMetrics();
        // Takes the larger of the two widths, because glyphs can reach beyond the advance in some
        // scripts and fonts.
        const int label
            = std::max(metrics.horizontalAdvance(button->text()), metrics.boundingRect(button->text()).width());
        // The 24 pixels are for both sides together, 12 on each when the label is centred.
        EXPECT_GE(button->width(), label + 24) << "for " << button->text().toStdString();
        // As drawn: the label's ink keeps clear of both edges.
        const std::optional<std::pair<int, int>> ink = labelInk(*button);
        ASSERT_TRUE(ink.has_value()) << "no label drawn";
        EXPECT_GE(ink->first, 10) << "for " << button->text().toStdString();
        // The last column is width - 1, so ink up to width - 11 leaves ten free columns on the
        // right, as many as the check above asks for on the left.
        EXPECT_LE(ink->second, button->width() - 11) << "for " << button->text().toStdString();
    };
    const SkillLink link = publish(u"mind-mapping"_s);
    for (Language language : allLanguages) {
        SCOPED_TRACE(raw(language).toStdString());
        OfflineSkillView &sheet = open(link, language);
        ASSERT_TRUE(nvl::testing::waitForExposed(&sheet));
        auto *download = sheet.findChild<QPushButton *>(u"offline-skill-download"_s);
        ASSERT_NE(download, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !sheet.loading() && download->isVisible(); }));
        // Carries out the layout changes still waiting in the queue, so the button has its final
        // width when it is measured.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        fits(download);
        if (language == Language::en || language == Language::th)
            testing::saveScreenshot(sheet, u"offline-skill-sheet-header-"_s + raw(language));
    }
    // The wordings of a saved skill: "download again" and the manual's button.
    for (Language language : {Language::en, Language::th, Language::vi}) {
        SCOPED_TRACE(raw(language).toStdString());
        // Every language gets a slug of its own, so each turn saves a skill that the store has not
        // seen before.
        const SkillLink saved = publish(u"deck-design-"_s + raw(language), pdfOfPages(1));
        // Saved before the sheet opens, so its lookup finds the copy and the header starts with
        // the second wording.
        ASSERT_EQ(testing::verdict(testing::settle(store->download(saved))), "value");
        OfflineSkillView &sheet = open(saved, language);
        ASSERT_TRUE(waitUntil([&] { return sheet.saved().has_value(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QString &name : {u"offline-skill-download"_s, u"offline-skill-open-pdf"_s}) {
            auto *button = sheet.findChild<QPushButton *>(name);
            ASSERT_TRUE(button && button->isVisible()) << name.toStdString();
            fits(button);
        }
        if (language == Language::th)
            testing::saveScreenshot(sheet, u"offline-skill-sheet-header-saved-th"_s);
    }
}

TEST_F(SkillSheet, TheManualShowsPageByPage)
{
    const QByteArray manual = pdfOfPages(3);
    // Catches a failure to write the PDF here, where it would otherwise look like a fault in the
    // viewer.
    ASSERT_FALSE(manual.isEmpty());
    const SkillLink link = publish(u"deck-design"_s, manual);
    ASSERT_EQ(testing::verdict(testing::settle(store->download(link))), "value");

    OfflineSkillView &sheet = open(link);
    ASSERT_TRUE(waitUntil([&] { return sheet.saved().has_value(); }));
    auto *openManual = sheet.findChild<QPushButton *>(u"offline-skill-open-pdf"_s);
    ASSERT_TRUE(openManual && openManual->isVisible());
    QTest::mouseClick(openManual, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.pdf() != nullptr; }));

    auto *counter = sheet.findChild<QLabel *>(u"offline-skill-pdf-page"_s);
    auto *previous = sheet.findChild<QPushButton *>(u"offline-skill-pdf-previous"_s);
    auto *next = sheet.findChild<QPushButton *>(u"offline-skill-pdf-next"_s);
    ASSERT_TRUE(counter && previous && next);
    // The counter starts at 1, while the viewer's page numbers start at 0: page 1 in the navigator
    // is "2 / 3" here.
    EXPECT_EQ(counter->text(), u"1 / 3"_s);
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_TRUE(next->isEnabled());
    // The header changes with the content: while the manual is open, its page controls are shown
    // and the download button is hidden.
    EXPECT_FALSE(sheet.findChild<QPushButton *>(u"offline-skill-download"_s)->isVisible());

    // A button's shortcut clicks it the way a press looks: a moment later.
    ASSERT_TRUE(activate(sheet));
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return counter->text() == u"2 / 3"_s; })) << counter->text().toStdString();
    auto *viewer = sheet.findChild<SkillPDFView *>(u"offline-skill-pdf"_s);
    ASSERT_NE(viewer, nullptr);
    // The counter and the viewer are checked apart, since the label could change without the page
    // having turned.
    ASSERT_TRUE(waitUntil([&] { return viewer->pageNavigator()->currentPage() == 1; }));
    // The page is drawn a moment after it is shown: its number in blue.
    ASSERT_TRUE(waitUntil([&] { return hasPageInk(viewer->viewport()->grab().toImage()); })) << "a blank page";
    testing::saveScreenshot(sheet, u"offline-skill-sheet-manual"_s);

    // Scrolled down by hand past the page's end, the viewer turns the page and the
    // counter follows.
    const QPoint middle = viewer->viewport()->rect().center();
    // An angle of -120 is one notch of an ordinary mouse wheel, downwards. The event is sent to
    // the viewport, which is where a scroll area receives its wheel events.
    QWheelEvent wheel(middle, viewer->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // Stops as soon as the page has changed, so that it does not scroll on, and after 40 notches
    // in any case, so that a viewer which does not turn fails the test instead of hanging it.
    for (int turn = 0; turn < 40 && viewer->pageNavigator()->currentPage() == 1; ++turn)
        QCoreApplication::sendEvent(viewer->viewport(), &wheel);
    ASSERT_TRUE(waitUntil([&] { return counter->text() == u"3 / 3"_s; })) << counter->text().toStdString();
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());

    ASSERT_TRUE(activate(sheet));
    QTest::keyClick(sheet.windowHandle(), Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return counter->text() == u"2 / 3"_s; })) << counter->text().toStdString();

    // Back to the text, and the manual opens at its first page again.
    QTest::mouseClick(sheet.findChild<QPushButton *>(u"offline-skill-back-to-body"_s), Qt::LeftButton);
    // The viewer is gone as soon as the click returns. Opening the manual again makes a new one,
    // so no page is remembered.
    EXPECT_EQ(sheet.pdf(), nullptr);
    QTest::mouseClick(openManual, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.pdf() != nullptr; }));
    EXPECT_EQ(counter->text(), u"1 / 3"_s);
}

TEST_F(SkillSheet, AFailedDownloadShowsTheAlertAndLeavesTheLivePage)
{
    // The engine shows the page, but it is not in the website's skill template, so the
    // store refuses it.
    const SkillLink link = testing::skillLink(u"en"_s, u"broken-skill"_s);
    previewSite().put(testing::pageTarget(link), "<!doctype html><title>x</title><p>No skill here.</p>", "text/html");
    OfflineSkillView &sheet = open(link);
    auto *download = sheet.findChild<QPushButton *>(u"offline-skill-download"_s);
    // The button comes on when the live page has loaded, even though this page cannot be saved:
    // only the download itself finds that out.
    ASSERT_TRUE(waitUntil([&] { return download->isEnabled(); }));

    QTest::mouseClick(download, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return sheet.failed(); }));
    auto *alert = sheet.findChild<QMessageBox *>(u"offline-skill-alert"_s);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), u"The offline copy could not be opened. Reconnect to download it again."_s);
    // One button only, labelled with the word for Done, since there is nothing to choose.
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons()[0]->text(), english["done"_copy]);
    testing::saveScreenshot(*alert, u"offline-skill-alert"_s);

    QTest::mouseClick(alert->buttons()[0], Qt::LeftButton);
    // Closing the alert is what clears the failed state. The live page was kept all along, so the
    // download can be tried again at once.
    ASSERT_TRUE(waitUntil([&] { return !sheet.failed(); }));
    EXPECT_FALSE(sheet.saved().has_value());
    EXPECT_NE(sheet.livePreview(), nullptr);
    EXPECT_TRUE(download->isEnabled());
}

TEST_F(SkillSheet, ALookUpForALinkThatChangedMeanwhileIsDropped)
{
    const SkillLink saved = publish(u"saved-skill"_s);
    // The first link must really have a saved copy, or its late answer would have nothing to show
    // and the test would prove nothing.
    ASSERT_EQ(testing::verdict(testing::settle(store->download(saved))), "value");
    const SkillLink other = testing::skillLink(u"en"_s, u"other-skill"_s);

    // The lookup for the first link is under way when the link changes.
    auto *sheet = new OfflineSkillView(
        saved, online(saved), *store, english, [] {}, environment);
    // Recorded at every change and not only at the end, because a copy shown for a moment and then
    // withdrawn would leave the same final state.
    QList<std::pair<bool, bool>> states; // loading, something saved: every state the sheet is drawn in
    QObject::connect(sheet, &OfflineSkillView::stateChanged, sheet, [&] {
        states.append({sheet->loading(), sheet->saved().has_value()});
    });
    // Called before the event loop runs again, so the answer for the first link can only arrive
    // after the change.
    sheet->setLink(other);
    EXPECT_TRUE(sheet->loading());
    // From here the fixture owns the sheet.
    show(sheet);
    ASSERT_TRUE(waitUntil([&] { return !sheet->loading(); }));
    EXPECT_FALSE(sheet->saved().has_value());
    EXPECT_EQ(sheet->link(), other);
    // The answer for the earlier link arrived first and changed nothing.
    for (const auto &[loading, hasSaved] : states)
        EXPECT_FALSE(hasSaved) << "the earlier link's saved copy was shown";
}

TEST(SkillSheetPage, IsTheSamePageWhateverTheAnchor)
{
    const QUrl skill(u"https://norvale.example/en/skills/mind-mapping/#steps"_s);
    // Only the fragment is ignored: with #steps on one side, an address with another anchor or
    // none still counts as the same page.
    EXPECT_TRUE(OfflineSkillView::isSamePage(QUrl(u"https://norvale.example/en/skills/mind-mapping/"_s), skill));
    EXPECT_TRUE(OfflineSkillView::isSamePage(QUrl(u"https://norvale.example/en/skills/mind-mapping/#x"_s), skill));
    EXPECT_FALSE(OfflineSkillView::isSamePage(QUrl(u"https://norvale.example/en/skills/mind-mapping/?a=1"_s), skill));
    // A bare question mark is an empty query, which QUrl keeps apart from no query at all, so the
    // addresses differ.
    EXPECT_FALSE(OfflineSkillView::isSamePage(QUrl(u"https://norvale.example/en/skills/mind-mapping/?"_s), skill));
    // Port and scheme count as well: the same path on another port, or over plain http as in the
    // next line, is another page.
    EXPECT_FALSE(OfflineSkillView::isSamePage(QUrl(u"https://norvale.example:8443/en/skills/mind-mapping/"_s), skill));
    EXPECT_FALSE(OfflineSkillView::isSamePage(QUrl(u"http://norvale.example/en/skills/mind-mapping/"_s), skill));
    EXPECT_FALSE(OfflineSkillView::isSamePage(QUrl(u"https://norvale.example/en/skills/other/"_s), skill));
}

} // namespace
} // namespace nvl
