// The reading workspace as a reader moves through it: chapters opened from a book's
// page and stepped through with the toolbar, jumps from the contents list, the way back
// from a followed link, in a real window.

#include "audio/AudioFixture.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReadingColors.h"
#include "reader/web/WebWait.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"
#include "workspace/ArticleToolbar.h"
#include "workspace/ArticleToolbarPlan.h"
#include "workspace/ReaderContents.h"
#include "workspace/ReaderContentsRow.h"
#include "workspace/ReaderContentsState.h"
#include "workspace/ReaderWorkspaceView.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::modeltest;

namespace {

const QString walking = u"/books/walking/"_s;
const QString longRead = u"/journal/long-read/"_s;

QString walkingChapter(const QString &slug)
{
    return walking + u"read/"_s + slug + u'/';
}

// Paragraphs enough to scroll a heading to the top of a tall window.
QString filler(const QString &topic, int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += u"<p>"_s + topic + u", paragraph "_s + QString::number(i)
            + u". A walk is measured in steps and in what is seen between them; this one is long "
              u"enough to wrap onto several lines in any column the reader gives it.</p>"_s;
    return text;
}

// The model fixture's package with an English book of three chapters, each opening with
// a paragraph of its own, and a long English article with headings at two levels, the
// last one too close to the end to reach the top.
package::PackageContent readingPackage()
{
    package::PackageContent content = modelPackageContent();
    package::PackageEntry book = nvl::testing::fixtureEntry(Language::en, Shelf::books, walking, u"Walking"_s);
    book.body = u"<p>Walking, the book.</p>"_s;
    content.entries.append(book);
    const std::pair<QString, QString> chapters[] {
        {u"one"_s, u"One step"_s}, {u"two"_s, u"Two steps"_s}, {u"three"_s, u"Three steps"_s}};
    int rank = 0;
    for (const auto &[slug, title] : chapters) {
        package::PackageEntry chapter = nvl::testing::fixtureChapter(Language::en, walking, slug, title, ++rank);
        chapter.summary = u"Deck of "_s + title;
        chapter.date = u"2026-10-0"_s + QString::number(rank);
        chapter.body = u"<p>Chapter "_s + slug + u" begins here.</p><h2 id=\""_s + slug + u"-more\">More of "_s + slug
            + u"</h2><p>Chapter "_s + slug + u" goes on.</p>"_s;
        chapter.headings = u"[[\""_s + slug + u"-more\",\"More of "_s + slug + u"\",2,true]]"_s;
        content.entries.append(chapter);
    }

    package::PackageEntry article
        = nvl::testing::fixtureEntry(Language::en, Shelf::journal, longRead, u"A long read"_s);
    article.body = u"<h2 id=\"start\">Start</h2>"_s + filler(u"Start"_s, 8) + u"<h2 id=\"practice\">Practice</h2>"_s
        + filler(u"Practice"_s, 8) + u"<h3 id=\"example\">A small example</h3>"_s + filler(u"Example"_s, 8)
        + u"<h2 id=\"limits\">Limits</h2>"_s + filler(u"Limits"_s, 1);
    article.headings = u"[[\"start\",\"Start\",2,true],[\"practice\",\"Practice\",2,true],"
                       u"[\"example\",\"A small example\",3,false],[\"limits\",\"Limits\",2,false]]"_s;
    content.entries.append(article);
    nvl::testing::updateCounts(content);
    return content;
}

// Calls `seen` for every event of `type` that reaches the object it filters.
class EventWatch final : public QObject
{
public:
    EventWatch(QEvent::Type type, std::function<void()> seen)
        : m_type(type)
        , m_seen(std::move(seen))
    {
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            m_seen();
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

class ReaderWorkspaceReading : public ReaderModelTest
{
protected:
    void SetUp() override
    {
        startModel();
        showWorkspace();
    }

    void startModel()
    {
        writeSeed(readingPackage());
        writeState(englishState());
        start();
    }

    void showWorkspace(QSize size = {1320, 900})
    {
        workspace = std::make_unique<ReaderWorkspaceView>(model(), *m_panels, appearance, defaults, narration.start());
        workspace->resize(size);
        workspace->show();
        ASSERT_TRUE(nvl::testing::waitForExposed(workspace.get()));
    }

    void TearDown() override
    {
        workspace.reset();
        ReaderModelTest::TearDown();
    }

    ReaderModel &model() const { return *m_model; }
    ArticleViewCoordinator &coordinator() const { return workspace->articleWidget().coordinator(); }
    QWebEngineView &view() const { return *workspace->articleWidget().webView(); }

    // The web view shows the page of the active entry, its page script has run and the
    // reading settings have reached it.
    ::testing::AssertionResult showsActiveEntry() const
    {
        const bool shown = nvl::testing::waitUntil([this] {
            QWebEngineView *web = workspace->articleWidget().webView();
            return web && model().active() && model().article() && coordinator().loaded()
                && coordinator().entryKey() == model().active()->key
                && web->url().adjusted(QUrl::RemoveFragment) == coordinator().page()
                && !coordinator().appliedStyle().isEmpty();
        });
        if (!shown)
            return ::testing::AssertionFailure() << "the page of the active entry never became ready";
        return ::testing::AssertionSuccess();
    }

    // What the reading world answers for `source`.
    QVariant read(const QString &source) const
    {
        return nvl::testing::evaluate(*view().page(), source, ArticleViewCoordinator::readingWorldID)
            .value_or(QVariant());
    }

    QString text(const QString &selector) const
    {
        const QString literal
            = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList {selector}).toJson(QJsonDocument::Compact));
        return read(u"(() => { const found = document.querySelector("_s + literal
            + u"[0]); return found ? found.textContent : null; })()"_s)
            .toString();
    }

    // Clicks the middle of the element `selector` with the mouse, as a reader would.
    void clickInPage(const QString &selector)
    {
        const QString literal
            = QString::fromUtf8(QJsonDocument::fromVariant(QVariantList {selector}).toJson(QJsonDocument::Compact));
        const QVariantList xy = read(u"(() => { const element = document.querySelector("_s + literal
            + u"[0]); if (!element) return null; element.scrollIntoView({block: 'center', behavior: 'instant'});"
              " const box = element.getClientRects()[0];"
              " return [box.left + box.width / 2, box.top + box.height / 2]; })()"_s)
                                    .toList();
        ASSERT_EQ(xy.size(), 2) << "no element " << selector.toStdString() << " on the page";
        QWidget *target = view().focusProxy();
        ASSERT_NE(target, nullptr) << "the web view has no input widget";
        QTest::mouseClick(
            target, Qt::LeftButton, Qt::NoModifier, QPoint(qRound(xy[0].toDouble()), qRound(xy[1].toDouble())));
    }

    // The toolbar's button for `command`, as the row shows it now.
    QToolButton *toolbarButton(ArticleToolbarPlan::Command command) const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QToolButton *button : workspace->articleToolbar()->findChildren<QToolButton *>()) {
            if (!button->isHidden() && button->property("command").toInt() == int(command))
                return button;
        }
        return nullptr;
    }

    // The row of the contents column for `id`, and the row marked as current.
    ReaderContentsRow *contentsRow(const QString &id) const
    {
        for (ReaderContents *contents : workspace->findChildren<ReaderContents *>()) {
            if (contents->isDrawer() || !contents->isVisible())
                continue;
            for (ReaderContentsRow *row : contents->findChildren<ReaderContentsRow *>(u"articleHeading-"_s + id)) {
                if (!row->isHidden())
                    return row;
            }
        }
        return nullptr;
    }
    QString markedRow() const
    {
        for (ReaderContents *contents : workspace->findChildren<ReaderContents *>()) {
            if (contents->isDrawer() || !contents->isVisible())
                continue;
            for (ReaderContentsRow *row : contents->findChildren<ReaderContentsRow *>()) {
                if (!row->isHidden() && row->isSelected())
                    return row->id();
            }
        }
        return QString();
    }

    QTemporaryDir defaultsDir;
    UserDefaults defaults {QDir(defaultsDir.path()).filePath(u"UserDefaults.json"_s)};
    Appearance appearance {defaults};
    // The audio service the workspace narrates through; it outlives the workspace.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<ReaderWorkspaceView> workspace;
};

// Every way into a chapter shows that chapter's own body: its link in the book's
// chapter list, and the toolbar's next and previous buttons, forward and back.
TEST_F(ReaderWorkspaceReading, EveryChapterShowsItsOwnBody)
{
    model().select(entry(Language::en, walking), true);
    ASSERT_TRUE(showsActiveEntry());
    EXPECT_EQ(text(u"article.prose > p"_s), u"Walking, the book."_s);

    clickInPage(u"section.book-toc li:first-child a"_s);
    ASSERT_TRUE(nvl::testing::waitUntil([this] {
        return model().active() && model().active()->key == key(Language::en, walkingChapter(u"one"_s));
    })) << "the chapter link was not followed";

    struct Step
    {
        const char *how;
        ArticleToolbarPlan::Command button; // pressed before the step's page is read
        QString slug;
        QString title;
    };
    using Command = ArticleToolbarPlan::Command;
    const Step steps[] {
        {"from the book's chapter list", Command::space, u"one"_s, u"One step"_s},
        {"next", Command::nextChapter, u"two"_s, u"Two steps"_s},
        {"next again", Command::nextChapter, u"three"_s, u"Three steps"_s},
        {"previous", Command::previousChapter, u"two"_s, u"Two steps"_s},
        {"previous again", Command::previousChapter, u"one"_s, u"One step"_s},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.how);
        if (step.button != Command::space) {
            QToolButton *button = toolbarButton(step.button);
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        }
        ASSERT_EQ(model().active()->key, key(Language::en, walkingChapter(step.slug)));
        ASSERT_TRUE(showsActiveEntry());
        EXPECT_EQ(text(u"h1"_s), step.title);
        EXPECT_EQ(text(u".masthead .deck"_s), u"Deck of "_s + step.title);
        EXPECT_EQ(text(u"article.prose > p"_s), u"Chapter "_s + step.slug + u" begins here."_s)
            << "the page shows another entry's body";
        EXPECT_EQ(text(u"article.prose > h2"_s), u"More of "_s + step.slug);
    }
}

// The way back from a followed link is offered on the entry the link led to and on the
// chapters stepped to from there, and goes once another entry is opened any other way.
TEST_F(ReaderWorkspaceReading, TheWayBackFromALinkEndsWithTheNextOpening)
{
    using Command = ArticleToolbarPlan::Command;
    model().select(entry(Language::en, walking), true);
    ASSERT_TRUE(showsActiveEntry());
    EXPECT_EQ(toolbarButton(Command::backFromLink), nullptr);

    clickInPage(u"section.book-toc li:nth-child(2) a"_s);
    ASSERT_TRUE(nvl::testing::waitUntil([this] { return toolbarButton(Command::backFromLink) != nullptr; }))
        << "the followed link offers no way back";
    EXPECT_EQ(model().active()->key, key(Language::en, walkingChapter(u"two"_s)));

    QTest::mouseClick(toolbarButton(Command::nextChapter), Qt::LeftButton);
    ASSERT_EQ(model().active()->key, key(Language::en, walkingChapter(u"three"_s)));
    ASSERT_TRUE(showsActiveEntry());
    EXPECT_NE(toolbarButton(Command::backFromLink), nullptr) << "the next chapter is still in the book the link led to";

    // Back to the book, along a link again, then to an unrelated article from the list.
    model().select(entry(Language::en, walking), true);
    EXPECT_EQ(toolbarButton(Command::backFromLink), nullptr) << "the book opened from the list is no way back";
    ASSERT_TRUE(showsActiveEntry());
    clickInPage(u"section.book-toc li:first-child a"_s);
    ASSERT_TRUE(nvl::testing::waitUntil([this] { return toolbarButton(Command::backFromLink) != nullptr; }));
    QTest::mouseClick(toolbarButton(Command::backFromLink), Qt::LeftButton);
    EXPECT_EQ(model().active()->key, key(Language::en, walking)) << "the button goes back";
    // The click is meant for the book's page: wait until the view shows it again.
    ASSERT_TRUE(showsActiveEntry());
    clickInPage(u"section.book-toc li:first-child a"_s);
    ASSERT_TRUE(nvl::testing::waitUntil([this] { return toolbarButton(Command::backFromLink) != nullptr; }));
    model().select(entry(Language::en, longRead), true);
    EXPECT_EQ(toolbarButton(Command::backFromLink), nullptr) << "an unrelated article keeps no way back";
    EXPECT_TRUE(model().linkedHistory().isEmpty());
}

// A reader steps through the chapters of a book opened from its chapter list, clicking
// where the buttons were: every button of the row stays in its place, and the page on
// screen is never laid out at another width before the next chapter replaces it.
TEST_F(ReaderWorkspaceReading, ChapterStepsKeepTheButtonsInPlaceAndThePageAtItsWidth)
{
    using Command = ArticleToolbarPlan::Command;
    model().select(entry(Language::en, walking), true);
    ASSERT_TRUE(showsActiveEntry());
    clickInPage(u"section.book-toc li:first-child a"_s);
    ASSERT_TRUE(nvl::testing::waitUntil([this] {
        return model().active() && model().active()->key == key(Language::en, walkingChapter(u"one"_s));
    })) << "the chapter link was not followed";
    ASSERT_TRUE(showsActiveEntry());
    ASSERT_NE(toolbarButton(Command::backFromLink), nullptr) << "the followed link offers its way back";

    const Command placed[] {Command::listingToggle, Command::backFromLink, Command::bookDirectory,
        Command::previousChapter, Command::nextChapter, Command::find, Command::actions};
    const auto places = [&] {
        QList<QRect> rects;
        for (const Command command : placed) {
            QToolButton *button = toolbarButton(command);
            rects.append(button ? QRect(button->mapTo(workspace.get(), QPoint()), button->size()) : QRect());
        }
        return rects;
    };
    const QList<QRect> before = places();
    nvl::testing::saveWindowScreenshot(*workspace, u"workspace-chapter-one-from-the-list"_s);

    // Every width the view takes from here on, with the entry whose page it showed then.
    struct Resized
    {
        int width;
        std::optional<RecordKey> showing;
    };
    QList<Resized> resizes;
    EventWatch watch(QEvent::Resize, [&] { resizes.append({view().width(), coordinator().entryKey()}); });
    view().installEventFilter(&watch);

    struct Step
    {
        Command button;
        QString slug;
    };
    const Step steps[] {{Command::nextChapter, u"two"_s}, {Command::nextChapter, u"three"_s},
        {Command::previousChapter, u"two"_s}, {Command::previousChapter, u"one"_s}};
    for (const Step &step : steps) {
        SCOPED_TRACE(step.slug.toStdString());
        // Where the button stood when the chapter was first shown, clicked as a point.
        const QRect place = before.at(step.button == Command::nextChapter ? 4 : 3);
        QWidget *target = workspace->childAt(place.center());
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(target, toolbarButton(step.button)) << "another control stands where the button was";
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(workspace.get(), place.center()));
        ASSERT_EQ(model().active()->key, key(Language::en, walkingChapter(step.slug)));
        ASSERT_TRUE(showsActiveEntry());
        EXPECT_EQ(places(), before) << "a button of the row moved";
    }
    view().removeEventFilter(&watch);
    for (const Resized &resize : std::as_const(resizes))
        ADD_FAILURE() << "the view was laid out again at " << resize.width << " pixels while it showed "
                      << (resize.showing ? resize.showing->path.toStdString() : std::string("nothing"));
    nvl::testing::saveWindowScreenshot(*workspace, u"workspace-chapter-one-after-steps"_s);
}

// A workspace shown before any entry is open: its first article makes its web view.
class ReaderWorkspaceFirstArticle : public ReaderWorkspaceReading
{
protected:
    void SetUp() override
    {
        startModel();
        model().select(std::nullopt);
        showWorkspace({1000, 700});
    }
};

// The first article of a workspace starts the web engine, which holds the main thread
// while it starts: the pane's loading state is already on screen when it begins, and
// goes once the article's page is ready.
TEST_F(ReaderWorkspaceFirstArticle, ShowsTheLoadingStateBeforeTheWebEngineStarts)
{
    ReaderWorkspaceView &fresh = *workspace;
    ASSERT_EQ(fresh.articleWidget().webView(), nullptr);
    auto *loading = fresh.findChild<QWidget *>(u"readerLoading"_s);
    ASSERT_NE(loading, nullptr);
    EXPECT_FALSE(loading->isVisible()) << "nothing to load yet";

    // The engine's first object is the reader's profile, made under its coordinator.
    struct EngineStart
    {
        bool seen = false;
        bool loadingShown = false;
        QImage caption; // what the screen showed there then
    } atStart;
    auto *caption = loading->findChild<QLabel *>(u"readerLoadingCaption"_s);
    ASSERT_NE(caption, nullptr);
    EventWatch watch(QEvent::ChildAdded, [&] {
        if (atStart.seen)
            return;
        atStart.seen = true;
        atStart.loadingShown = loading->isVisible();
        atStart.caption = nvl::testing::screenImage(*caption);
    });
    fresh.articleWidget().coordinator().installEventFilter(&watch);

    model().select(entry(Language::en, longRead), true);
    ASSERT_TRUE(nvl::testing::waitUntil([&] { return atStart.seen; })) << "the web engine never started";
    fresh.articleWidget().coordinator().removeEventFilter(&watch);
    EXPECT_TRUE(atStart.loadingShown) << "the pane showed no loading state when the engine started";
    EXPECT_EQ(caption->text(), u"Opening the article"_s);
    // The caption's letters stood out from the paper on screen.
    const QColor paper = ReadingColors::paper(appearance.scheme());
    int marked = 0;
    for (int y = 0; y < atStart.caption.height(); ++y) {
        for (int x = 0; x < atStart.caption.width(); ++x) {
            const QColor pixel = atStart.caption.pixelColor(x, y);
            if (std::abs(pixel.red() - paper.red()) + std::abs(pixel.green() - paper.green())
                    + std::abs(pixel.blue() - paper.blue())
                > 60)
                ++marked;
        }
    }
    EXPECT_GT(marked, 40) << "the loading state was not on screen when the engine started";
    nvl::testing::saveScreenshot(atStart.caption, u"workspace-loading-caption-at-engine-start"_s);

    ASSERT_TRUE(nvl::testing::waitUntil([&] {
        return fresh.articleWidget().coordinator().loaded()
            && fresh.articleWidget().coordinator().entryKey() == model().active()->key;
    }));
    EXPECT_FALSE(loading->isVisible()) << "the loading state stays over the page";
    nvl::testing::saveWindowScreenshot(fresh, u"workspace-first-article-after-loading"_s);
}

// A jump from the contents column lands its heading at the top once the page is laid
// out at the width it has after the unpinned column closed, or at the end of the page
// where the heading cannot reach the top; the mark of the contents then follows the
// heading at the top of the page.
TEST_F(ReaderWorkspaceReading, AJumpFromTheContentsLandsAtTheTopAfterTheColumnCloses)
{
    model().select(entry(Language::en, longRead), true);
    ASSERT_TRUE(showsActiveEntry());
    ASSERT_FALSE(workspace->articleContents().isPinned());

    // The heading's distance from the top beyond its own scroll margin, the page's width,
    // where it stands and how far it can go.
    const QString headingTop
        = u"(id) => { const element = document.getElementById(id); const root = document.scrollingElement;"
          " const margin = parseFloat(getComputedStyle(element).scrollMarginTop) || 0;"
          " return [element.getBoundingClientRect().top - margin, window.innerWidth, root.scrollTop,"
          " root.scrollHeight - root.clientHeight]; }"_s;
    struct Jump
    {
        const char *name;
        QString heading;
        bool reachesTop; // false: too close to the end of the page
    };
    const Jump jumps[] {
        {"a heading inside the page", u"example"_s, true},
        {"the last heading", u"limits"_s, false},
    };
    for (const Jump &jump : jumps) {
        SCOPED_TRACE(jump.name);
        ASSERT_TRUE(workspace->readerLayout().contents) << "the contents column is shown";
        const int narrow = view().width();
        ReaderContentsRow *row = contentsRow(jump.heading);
        ASSERT_NE(row, nullptr);
        QTest::mouseClick(row, Qt::LeftButton);
        EXPECT_FALSE(workspace->readerLayout().contents) << "the unpinned column closes";
        ASSERT_GT(view().width(), narrow);

        // Where the page stands once it is laid out at its new width and has come to rest.
        const QString call = u"("_s + headingTop + u")("_s
            + QString::fromUtf8(QJsonDocument::fromVariant(QVariantList {jump.heading}).toJson(QJsonDocument::Compact))
            + u"[0])"_s;
        QVariantList place;
        const bool landed = nvl::testing::waitUntil([&] {
            place = read(call).toList();
            if (place.size() != 4 || place[1].toInt() != view().width())
                return false;
            const double top = place[0].toDouble();
            const bool atEnd = place[2].toDouble() >= place[3].toDouble() - 1;
            return jump.reachesTop ? std::abs(top) <= 1 : atEnd && top > 0;
        });
        EXPECT_TRUE(landed) << "the heading stands at " << (place.size() == 4 ? place[0].toDouble() : -1)
                            << " px, the page at " << (place.size() == 4 ? place[2].toDouble() : -1) << " of "
                            << (place.size() == 4 ? place[3].toDouble() : -1);

        // The column again: its mark is on the heading the page shows.
        workspace->articleContents().openForArticle();
        ASSERT_TRUE(workspace->readerLayout().contents);
        EXPECT_TRUE(nvl::testing::waitUntil([&] { return markedRow() == jump.heading; }))
            << "the contents mark " << markedRow().toStdString();
    }

    // Scrolling on by hand (the model does not count the reader as visible here, so the
    // wheel leaves the column on screen): the mark follows the section at the top.
    QWidget *input = view().focusProxy();
    ASSERT_NE(input, nullptr);
    const QString reached = u"(() => { let id = ''; for (const element of document.querySelectorAll('article h2, "
                            u"article h3')) { if (element.getBoundingClientRect().top <= 36) id = element.id; }"
                            u" return id; })()"_s;
    const QPointF middle(input->width() / 2.0, input->height() / 2.0);
    // The last jump's heading is held at its place while the page is laid out anew, until
    // the reader moves the page: a turn of the wheel upwards lets it go, so that the
    // scroll to the top below is not undone by the column's layout.
    const double end = read(u"document.scrollingElement.scrollTop"_s).toDouble();
    QWheelEvent up(middle, input->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(input, &up);
    ASSERT_TRUE(nvl::testing::waitUntil([&] {
        return read(u"document.scrollingElement.scrollTop"_s).toDouble() < end;
    })) << "the wheel did not move the page up";
    read(u"window.scrollTo({top: 0, behavior: 'instant'})"_s);
    QString atTop;
    for (int notch = 0; notch < 20 && atTop.isEmpty(); ++notch) {
        const double before = read(u"document.scrollingElement.scrollTop"_s).toDouble();
        QWheelEvent down(middle, input->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(input, &down);
        ASSERT_TRUE(nvl::testing::waitUntil([&] {
            return read(u"document.scrollingElement.scrollTop"_s).toDouble() > before;
        })) << "the wheel did not move the page";
        atTop = read(reached).toString();
    }
    ASSERT_FALSE(atTop.isEmpty()) << "no heading reached the top";
    EXPECT_TRUE(nvl::testing::waitUntil([&] {
        atTop = read(reached).toString();
        return markedRow() == atTop;
    })) << "the page shows "
        << atTop.toStdString() << " at its top, the contents mark " << markedRow().toStdString();
    EXPECT_NE(atTop, u"limits"_s) << "the mark left the heading of the last jump";
}

// The first turn of the wheel down into an article enters quiet reading: the page takes
// the whole row at once, and its text keeps the width it had and stands centred in the
// row, on the screen too, on the first turn and every time.
TEST_F(ReaderWorkspaceReading, TheFirstTurnOfTheWheelCentresTheTextInTheWholeRow)
{
    model().setReaderIsVisible(true);
    model().select(entry(Language::en, longRead), true);
    ASSERT_TRUE(showsActiveEntry());
    ASSERT_FALSE(model().quietReadingWidth());
    const int narrow = view().width();
    ASSERT_LT(narrow, workspace->width()) << "the listing and the contents stand beside the page";

    // The viewport's width with and without its scroll bar, then the column's left edge,
    // its width and where its text starts.
    const QString columnScript = u"(() => { const main = document.querySelector('main');"
                                 " const box = main.getBoundingClientRect();"
                                 " return [window.innerWidth, document.documentElement.clientWidth, box.left,"
                                 " box.width, box.left + parseFloat(getComputedStyle(main).paddingLeft)]; })()"_s;
    QVariantList before;
    ASSERT_TRUE(nvl::testing::waitUntil([&] {
        before = read(columnScript).toList();
        return before.size() == 5 && before[0].toInt() == narrow;
    }));

    QWidget *input = view().focusProxy();
    ASSERT_NE(input, nullptr);
    const QPointF middle(input->width() / 2.0, input->height() / 2.0);
    QWheelEvent down(middle, input->mapToGlobal(middle), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(input, &down);
    ASSERT_TRUE(nvl::testing::waitUntil([&] { return model().quietReadingWidth().has_value(); }))
        << "the first turn of the wheel did not enter quiet reading";
    EXPECT_EQ(*model().quietReadingWidth(), narrow);
    EXPECT_EQ(workspace->articleWidget().geometry(), workspace->rect()) << "the whole row, at once";
    EXPECT_EQ(view().width(), workspace->width());

    // The page is laid out at the row's width with its column centred and as wide as it
    // was, and the screen shows it there: the first ink of its lines stands where the
    // column's text starts, as far from the left as the text ends from the right.
    const QColor paper = ReadingColors::paper(appearance.scheme());
    QVariantList now;
    int firstInk = -1;
    const bool shown = nvl::testing::waitUntil([&] {
        now = read(columnScript).toList();
        if (now.size() != 5 || now[0].toInt() != view().width())
            return false;
        const double left = now[2].toDouble();
        const double right = now[1].toDouble() - left - now[3].toDouble();
        if (std::abs(left - right) > 1 || now[3].toDouble() != before[3].toDouble())
            return false;
        const QImage screen = nvl::testing::screenImage(view());
        const int textStart = qRound(now[4].toDouble());
        firstInk = -1;
        for (int x = 0; x < now[1].toInt() && firstInk < 0; ++x) {
            for (int y = 0; y < screen.height(); y += 2) {
                if (screen.pixelColor(x, y).rgb() != paper.rgb()) {
                    firstInk = x;
                    break;
                }
            }
        }
        // A large title's first letter may reach a little past its start.
        return std::abs(firstInk - textStart) <= 4;
    });
    EXPECT_TRUE(shown) << "the page shows its column at " << (now.size() == 5 ? now[2].toDouble() : -1)
                       << ", its first ink at " << firstInk << ", in a view " << view().width() << " wide";
}

} // namespace
