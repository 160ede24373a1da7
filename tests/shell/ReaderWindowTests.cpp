/*
 * Drives the reader's whole window through the shared fixture. A test usually calls start(), waits
 * for the first entry or activates the window, and then acts through menu actions, key presses,
 * posted notifications or direct calls on the model and the view. Results are read back from the
 * view's route, section and history, from the model, and from the texts and enabled states of the
 * menu actions. Much of the work finishes in later turns of the event loop, so the waits between
 * steps are part of each scenario. The last two tests use no fixture: one computes the support
 * folder, the other runs the built program as a separate process.
 */
#include "ShellFixture.h"
#include "home/landing/LandingCopy.h"
#include "home/landing/LandingPalette.h"
#include "shell/DesktopAboutDialog.h"
#include "shell/MenuCommands.h"
#include "shell/OpeningPlayer.h"
#include "shell/PendingPage.h"
#include "shell/WindowPalette.h"
#include "support/BuildTree.h"
#include "support/GuiScreenshots.h"
#include "support/GuiWindows.h"
#include "workspace/BrandMark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <optional>

namespace nvl::shelltest {

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ReaderWindowTest : public ShellFixture
{
};

TEST_F(ReaderWindowTest, OpensTheWindowTitledFromTheBundleOnTheLandingPage)
{
    start();
    // The entry checks further down dereference model().active(), so the first entry must have
    // arrived by then.
    waitForFirstEntry();

    EXPECT_EQ(window().objectName(), u"reader"_s);
    EXPECT_EQ(window().windowTitle(), u"Norvale"_s);
    EXPECT_EQ(window().size(), QSize(1320, 860));
    EXPECT_EQ(view().minimumSize(), QSize(700, 560));
    EXPECT_FALSE(view().opening());

    // The landing layer is the landing page's frame on the discover section, with its page.
    QWidget *landing = view().landingLayer();
    EXPECT_EQ(landing->objectName(), u"desktop-landing-discover"_s);
    EXPECT_TRUE(landing->isVisible());
    // findChild searches the descendants at every depth, so this lookup and the null one below
    // settle which of the two widgets the layer holds, however deeply it is nested.
    EXPECT_NE(landing->findChild<QWidget *>(u"discover-page"_s), nullptr);
    EXPECT_EQ(landing->findChild<QWidget *>(u"pending-discover"_s), nullptr);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_EQ(view().section(), DesktopSection::discover);

    // The model opened the seed's first journal entry without counting a visit.
    const QList<Entry> journal = shelfEntries(Shelf::journal);
    // Stops the test here on an empty shelf, because first() on an empty list is not allowed.
    ASSERT_FALSE(journal.isEmpty());
    EXPECT_EQ(model().active()->key, journal.first().key);
    EXPECT_TRUE(model().preferences().recent.isEmpty());
    EXPECT_FALSE(model().readerIsVisible());
}

// A player that plays nothing and never ends: the opening stays until it is ended.
class SilentOpeningPlayer final : public OpeningPlayer
{
public:
    // Each override is empty and no signal is ever emitted, so nothing the player does can bring
    // the opening to an end.
    void setVideoSink(QVideoSink *) override { }
    void play() override { }
    void pause() override { }
};

TEST_F(ReaderWindowTest, TheOpeningCoversTheWindowUntilEscapeEndsIt)
{
    // Has to be set before start(), which brings the window up.
    m_skipOpening = false;
    NorvaleApp::Services composed = services(buildBundle());
    // Reads composed.filePanels, so it must run before composed is moved into start() below.
    MainReaderView::Pages pages = NorvaleApp::desktopPages(composed.filePanels, m_defaults, audio());
    // The pages keep a pointer to the fixture's clock, so the opening's time moves only as that
    // clock does.
    pages.opening.clock = &m_clock;
    pages.opening.makePlayer = [](const QUrl &) { return std::make_unique<SilentOpeningPlayer>(); };
    start(std::move(composed), std::move(pages));

    ASSERT_TRUE(view().opening());
    // A QPointer turns null when its widget is destroyed. That lets the end of the test see the
    // deletion without touching a dangling pointer.
    QPointer<QWidget> opening = view().openingView();
    ASSERT_NE(opening, nullptr);
    EXPECT_EQ(opening->objectName(), u"desktop-opening"_s);
    EXPECT_TRUE(opening->isVisible());
    EXPECT_EQ(opening->geometry(), view().rect());
    // The content under it takes no clicks.
    QWidget *row = view().sidebar()->parentWidget();
    EXPECT_TRUE(row->testAttribute(Qt::WA_TransparentForMouseEvents));
    // widgetAt takes global coordinates, hence the mapping of the centre point. The hit must be
    // the overlay itself; the row under it or a child on top of it would fail the comparison.
    EXPECT_EQ(QApplication::widgetAt(view().mapToGlobal(view().rect().center())), opening.data());

    // Escape reaches the overlay wherever the focus is in the window.
    QTest::keyClick(view().landingLayer(), Qt::Key_Escape);
    // The opening counts as ended as soon as the key press has been delivered, and the row takes
    // clicks again in the same turn. Only the overlay's deletion is waited for below.
    EXPECT_FALSE(view().opening());
    EXPECT_FALSE(row->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_TRUE(testing::spinUntil([&] { return opening.isNull(); }));
    EXPECT_EQ(view().openingView(), nullptr);
}

// How many update checks had asked the website when the window was first exposed.
class ExposeWatch final : public QObject
{
public:
    ExposeWatch(QWindow &window, std::function<qsizetype()> checks)
        : m_checks(std::move(checks))
    {
        // The filter sees the window's events before the window does, so the count is taken before
        // the window can react to being exposed. Qt drops the filter when this object is
        // destroyed.
        window.installEventFilter(this);
    }

    // Empty until the first exposure, which keeps "never exposed" apart from "exposed with no
    // checks yet".
    std::optional<qsizetype> checksAtExpose;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An expose event is also sent when a window stops being visible, so isExposed() is asked
        // as well. Once a count is stored, later exposures leave it alone. The cast holds because
        // the filter is installed on a QWindow and nothing else.
        if (event->type() == QEvent::Expose && !checksAtExpose && static_cast<QWindow *>(watched)->isExposed())
            checksAtExpose = m_checks();
        // Returning false passes the event on; returning true would keep the window from handling
        // its own exposure.
        return false;
    }

private:
    std::function<qsizetype()> m_checks;
};

// The first automatic update check loads the network's TLS backend and starts a lookup;
// the reader does not wait for it: it asks the website only once the window is exposed.
TEST_F(ReaderWindowTest, TheFirstUpdateCheckWaitsForTheExposedWindow)
{
    NorvaleApp::Services composed = services(buildBundle());
    // The pages are built from composed.filePanels, so this comes before composed is moved into
    // the app.
    MainReaderView::Pages pages = NorvaleApp::desktopPages(composed.filePanels, m_defaults, audio());
    pages.dashboard = fakeDashboardLoader();
    // The app is built here directly instead of through start(), so that the watch can be
    // installed before show() is called.
    m_app = std::make_unique<NorvaleApp>(std::move(composed), m_defaults, audio(), std::move(pages), true);
    const auto checks = [this] {
        const QList<QByteArray> targets = m_site.requestedTargets();
        // Counts only requests whose target ends in /update.json, so other traffic to the fake
        // website does not matter.
        return std::count_if(
            targets.begin(), targets.end(), [](const QByteArray &target) { return target.endsWith("/update.json"); });
    };
    // Asking for the window id creates the native window. Before the first show, windowHandle()
    // would otherwise be null and there would be nothing to watch.
    window().winId();
    ASSERT_NE(window().windowHandle(), nullptr);
    ExposeWatch watch(*window().windowHandle(), checks);
    window().show();
    ASSERT_TRUE(nvl::testing::waitForExposed(&window()));
    // Proves that an automatic check does happen. Without this wait, the zero expected below would
    // also hold if no check ever ran.
    ASSERT_TRUE(testing::spinUntil([&] { return checks() > 0; })) << "no automatic check at start";
    ASSERT_TRUE(watch.checksAtExpose.has_value());
    EXPECT_EQ(*watch.checksAtExpose, 0) << "the check asked the website before the window was exposed";
}

TEST_F(ReaderWindowTest, TitleFallsBackWhenTheDisplayNameIsNoText)
{
    // A number where the display name belongs reads as no name at all.
    const QString info = m_dir.filePath(u"Info.json"_s);
    QFile file(info);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the display name has the wrong type; version and build are proper strings, so the
    // fallback can be put down to the name alone.
    file.write(R"({"CFBundleDisplayName": 7, "CFBundleShortVersionString": "2.0", "CFBundleVersion": "31"})");
    // Closing writes the buffered text to disk, which must happen before readInfo opens the same
    // path.
    file.close();
    start(Bundle::readInfo(info));

    EXPECT_EQ(window().windowTitle(), u"K.M. 阅读器"_s);
    // The application menu takes its title from the same fallback as the window.
    EXPECT_EQ(window().menuBar()->actions().first()->text(), u"K.M. 阅读器"_s);
}

TEST_F(ReaderWindowTest, MenusComeInOrderWithTheTextEditingItemsFirst)
{
    start();
    // The expected titles are English, so the language is fixed instead of relying on the one at
    // start.
    model().setLanguage(Language::en);
    QStringList titles;
    for (QAction *menu : window().menuBar()->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList {u"Norvale"_s, u"K.M."_s, u"Edit"_s}));

    QStringList edit;
    // Separators have no useful name, so they are written as "-" to make their positions part of
    // the comparison.
    for (QAction *item : window().menuBar()->actions().at(2)->menu()->actions())
        edit.append(item->isSeparator() ? u"-"_s : item->objectName());
    // Only the first eight places are compared: two history items, a separator, four clipboard and
    // selection items, and a separator. What follows in the menu may change without breaking this
    // test.
    EXPECT_EQ(edit.mid(0, 8),
        (QStringList {MenuCommands::undo, MenuCommands::redo, u"-"_s, MenuCommands::cut, MenuCommands::copy,
            MenuCommands::paste, MenuCommands::selectAll, u"-"_s}));
}

// Every menu action: its shortcut and its title in three interface languages.
// Relabelling the menu bar for another script must not change its height: everything
// below it (the web view among it) would be laid out and drawn again.
TEST_F(ReaderWindowTest, TheMenuBarKeepsItsHeightAcrossInterfaceLanguages)
{
    start();
    waitForFirstEntry();
    QMenuBar &bar = *window().menuBar();
    // Runs a pending layout at once. Without activate(), height() could still report the height
    // from before the titles changed, and the comparison would pass for the wrong reason.
    const auto laidOut = [this, &bar] {
        window().layout()->activate();
        return bar.height();
    };
    // The height in the starting language is the reference for all the others.
    const int first = laidOut();
    ASSERT_GT(first, 0);
    for (const Language language : {Language::zh, Language::th, Language::ja, Language::ko, Language::en}) {
        SCOPED_TRACE(raw(language).toStdString());
        model().setLanguage(language);
        waitForListing();
        EXPECT_EQ(laidOut(), first);
        // An unchanged height alone could hide clipped titles. If the bar stayed at 30 while a
        // script needed 33, the equality above would pass and this check would fail.
        EXPECT_GE(first, bar.sizeHint().height()) << "the titles fit the bar";
    }
}

TEST_F(ReaderWindowTest, MenuActionsHaveTheirShortcutsAndTitles)
{
    // One menu action with the texts expected for it. The shortcut stands once because it must be
    // the same in all three languages.
    struct Row
    {
        QString action;
        QString shortcut; // portable text
        QString en;
        QString zh;
        QString th;
    };
    const Row rows[] = {
        {MenuCommands::about, u""_s, u"About"_s, u"关于"_s, u"เกี่ยวกับ"_s},
        {MenuCommands::check, u""_s, u"Check for Updates…"_s, u"检查更新…"_s, u"ตรวจหาอัปเดต…"_s},
        {MenuCommands::settings, u"Ctrl+,"_s, u"Settings…"_s, u"设置…"_s, u"การตั้งค่า…"_s},
        {MenuCommands::quit, u"Ctrl+Q"_s, u"Quit"_s, u"退出"_s, u"ออก"_s},
        {MenuCommands::sectionCommand(DesktopSection::discover), u"Ctrl+1"_s, u"Discover"_s, u"发现"_s, u"แนะนำ"_s},
        {MenuCommands::sectionCommand(DesktopSection::research), u"Ctrl+2"_s, u"Research"_s, u"科研"_s, u"วิจัย"_s},
        {MenuCommands::sectionCommand(DesktopSection::updates), u"Ctrl+3"_s, u"Updates"_s, u"动态"_s,
            u"ความเคลื่อนไหว"_s},
        {MenuCommands::sectionCommand(DesktopSection::ai), u"Ctrl+4"_s, u"AI"_s, u"AI"_s, u"AI"_s},
        {MenuCommands::sectionCommand(DesktopSection::explore), u"Ctrl+5"_s, u"Explore"_s, u"探索"_s, u"สำรวจ"_s},
        {MenuCommands::back, u"Ctrl+["_s, u"Back"_s, u"返回"_s, u"กลับ"_s},
        {MenuCommands::undo, u"Ctrl+Z"_s, u"Undo"_s, u"撤销"_s, u"เลิกทำ"_s},
        {MenuCommands::redo, u"Ctrl+Shift+Z"_s, u"Redo"_s, u"重做"_s, u"ทำซ้ำ"_s},
        {MenuCommands::cut, u"Ctrl+X"_s, u"Cut"_s, u"剪切"_s, u"ตัด"_s},
        {MenuCommands::copy, u"Ctrl+C"_s, u"Copy"_s, u"拷贝"_s, u"คัดลอก"_s},
        {MenuCommands::paste, u"Ctrl+V"_s, u"Paste"_s, u"粘贴"_s, u"วาง"_s},
        {MenuCommands::selectAll, u"Ctrl+A"_s, u"Select All"_s, u"全选"_s, u"เลือกทั้งหมด"_s},
        {MenuCommands::search, u"Ctrl+Alt+F"_s, u"Search"_s, u"搜索"_s, u"ค้นหา"_s},
        {MenuCommands::find, u"Ctrl+F"_s, u"Find in Article"_s, u"在文章中查找"_s, u"ค้นหาในบทความ"_s},
        {MenuCommands::findNext, u"Ctrl+G"_s, u"Find Next"_s, u"查找下一个"_s, u"ค้นหาถัดไป"_s},
        {MenuCommands::findPrevious, u"Ctrl+Shift+G"_s, u"Find Previous"_s, u"查找上一个"_s, u"ค้นหาก่อนหน้า"_s},
        {MenuCommands::save, u"Ctrl+D"_s, u"Save"_s, u"收藏"_s, u"บันทึก"_s},
        {MenuCommands::sizeUp, u"Ctrl+="_s, u"A+"_s, u"A+"_s, u"A+"_s},
        {MenuCommands::sizeDown, u"Ctrl+-"_s, u"A\u2212"_s, u"A\u2212"_s, u"A\u2212"_s},
    };
    start();
    waitForFirstEntry();
    // The shortcuts are compared again after each language change, so a relabelling that dropped
    // or altered one would be noticed.
    for (const Language language : {Language::en, Language::zh, Language::th}) {
        model().setLanguage(language);
        waitForListing();
        for (const Row &row : rows) {
            QAction *item = action(row.action);
            // Stops on an unknown action name before the pointer is used, and prints which row it
            // was.
            ASSERT_NE(item, nullptr) << row.action.toStdString();
            // Thai is the last branch, so a language added to the loop needs a column and a branch
            // of its own; otherwise it would be compared with the Thai text.
            const QString expected = language == Language::en ? row.en : language == Language::zh ? row.zh : row.th;
            EXPECT_EQ(item->text(), expected) << row.action.toStdString() << " in " << raw(language).toStdString();
            // Portable text spells the keys the same on every platform. An action without a
            // shortcut gives an empty string, so the rows with an empty shortcut check that none
            // is set.
            EXPECT_EQ(item->shortcut().toString(QKeySequence::PortableText), row.shortcut) << row.action.toStdString();
        }
    }
}

TEST_F(ReaderWindowTest, MenusAreRelabelledOncePerLanguageChangeAndStatesFollowTheOtherFields)
{
    start();
    waitForFirstEntry();
    // Starting from English makes each row below a real change: English to Chinese, Chinese to
    // Thai, Thai to English.
    model().setLanguage(Language::en);
    waitForListing();
    view().openShelf(Shelf::journal);
    waitForListing();
    ASSERT_TRUE(model().active());
    MenuCommands &commands = window().commands();
    // The menu is looked up on each call, so the title is read fresh after every change.
    const auto editTitle = [this] { return window().menuBar()->findChild<QMenu *>(u"menu-edit"_s)->title(); };

    // A language change with an article open assigns many fields in one turn; the
    // titles are set once, and all of them are in the new language.
    struct Row
    {
        Language language;
        QString about, edit, search, save;
    };
    const Row rows[] = {
        {Language::zh, u"关于"_s, u"编辑"_s, u"搜索"_s, u"收藏"_s},
        {Language::th, u"เกี่ยวกับ"_s, u"แก้ไข"_s, u"ค้นหา"_s, u"บันทึก"_s},
        {Language::en, u"About"_s, u"Edit"_s, u"Search"_s, u"Save"_s},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(raw(row.language).toStdString());
        const int before = commands.relabelCount();
        model().setLanguage(row.language);
        // The relabelling happens inside setLanguage itself, before the event loop runs again.
        EXPECT_EQ(commands.relabelCount(), before + 1);
        waitForListing();
        // Checked a second time because the new listing arrives later; the fields it assigns must
        // not set the titles again.
        EXPECT_EQ(commands.relabelCount(), before + 1);
        EXPECT_EQ(action(MenuCommands::about)->text(), row.about);
        EXPECT_EQ(editTitle(), row.edit);
        EXPECT_EQ(action(MenuCommands::search)->text(), row.search);
        EXPECT_EQ(action(MenuCommands::save)->text(), row.save);
    }
    ASSERT_TRUE(model().active());

    // Other changes update the states and the save title without touching the rest.
    const int relabels = commands.relabelCount();
    // QAction emits changed() for a new text as well as for a new enabled state, so a spy on an
    // action that should stay the same catches any needless update.
    QSignalSpy aboutChanges(action(MenuCommands::about), &QAction::changed);
    QSignalSpy findNextChanges(action(MenuCommands::findNext), &QAction::changed);
    // The first of two toggles; the second, near the end, puts the entry back to unsaved so that
    // both save titles are seen.
    model().toggleSaved();
    EXPECT_EQ(action(MenuCommands::save)->text(), u"Remove from Saved"_s);
    model().adjustSize(1.0); // the reading state, not the language
    model().openBodyFind(u"the"_s);
    EXPECT_TRUE(action(MenuCommands::findNext)->isEnabled());
    EXPECT_TRUE(action(MenuCommands::findPrevious)->isEnabled());
    model().closeBodyFind();
    // Closing the find takes its request away, so there is nothing left to step through.
    EXPECT_FALSE(action(MenuCommands::findNext)->isEnabled());
    view().push(DesktopRoute::collectionPage(Shelf::saved));
    EXPECT_FALSE(action(MenuCommands::save)->isEnabled());
    // Going back returns to the reading route with its entry still open, which makes saving
    // possible again.
    view().goBack();
    EXPECT_TRUE(action(MenuCommands::save)->isEnabled());
    model().toggleSaved();
    EXPECT_EQ(action(MenuCommands::save)->text(), u"Save"_s);

    EXPECT_EQ(commands.relabelCount(), relabels);
    EXPECT_EQ(aboutChanges.count(), 0);
    // At least two changes are certain: enabled when the find opened and disabled when it closed.
    EXPECT_GE(findNextChanges.count(), 2);
}

TEST_F(ReaderWindowTest, EnabledStatesFollowTheReadingRouteTheFindAndTheShelf)
{
    start();
    waitForFirstEntry();
    model().setLanguage(Language::en);
    waitForListing();
    const auto enabled = [this](const QString &name) { return action(name)->isEnabled(); };

    // The landing page: no saving, no stepping through matches; the rest always works.
    EXPECT_FALSE(enabled(MenuCommands::save));
    // No find has been requested yet, and the landing page is not the reading route either.
    EXPECT_FALSE(enabled(MenuCommands::findNext));
    EXPECT_FALSE(enabled(MenuCommands::findPrevious));
    for (const QString &name :
        {MenuCommands::about, MenuCommands::check, MenuCommands::settings, MenuCommands::quit, MenuCommands::back,
            MenuCommands::search, MenuCommands::find, MenuCommands::sizeUp, MenuCommands::sizeDown})
        EXPECT_TRUE(enabled(name)) << name.toStdString();

    // The reading route with an open entry: saving works and its title follows the entry.
    view().openShelf(Shelf::journal);
    // The save checks need an open entry, and the shelf's listing brings it only after this wait.
    waitForListing();
    ASSERT_TRUE(model().active());
    EXPECT_TRUE(enabled(MenuCommands::save));
    EXPECT_EQ(action(MenuCommands::save)->text(), u"Save"_s);
    // Goes through the menu action and not the model, so the test covers the action's connection
    // as well as the title it gets back.
    action(MenuCommands::save)->trigger();
    EXPECT_TRUE(model().isSaved());
    EXPECT_EQ(action(MenuCommands::save)->text(), u"Remove from Saved"_s);
    action(MenuCommands::save)->trigger();
    EXPECT_EQ(action(MenuCommands::save)->text(), u"Save"_s);

    // Stepping needs a find request.
    EXPECT_FALSE(enabled(MenuCommands::findNext));
    model().openBodyFind(u"the"_s);
    // The enabled states below depend on this request, so the test stops here if the find did not
    // produce one.
    ASSERT_TRUE(model().bodyFind().request);
    EXPECT_TRUE(enabled(MenuCommands::findNext));
    EXPECT_TRUE(enabled(MenuCommands::findPrevious));

    // The same find off the reading route, then on a shelf of website pages.
    view().push(DesktopRoute::collectionPage(Shelf::saved));
    EXPECT_FALSE(enabled(MenuCommands::findNext));
    EXPECT_FALSE(enabled(MenuCommands::save));
    view().goBack();
    // The find request outlives the visit to the other page: stepping is available again without a
    // second openBodyFind.
    EXPECT_TRUE(enabled(MenuCommands::findNext));
    view().openShelf(Shelf::services);
    EXPECT_EQ(view().route(), DesktopRoute::reading());
    // The route is still the reading route here, so the route alone does not decide the state; the
    // kind of shelf counts too.
    EXPECT_FALSE(enabled(MenuCommands::findNext));
    EXPECT_FALSE(enabled(MenuCommands::save)); // no entry open there
}

TEST_F(ReaderWindowTest, TextEditingItemsActOnTheFocusedField)
{
    start();
    // A widget gets the keyboard focus only in an active window, so this comes before setFocus().
    activate();
    auto *field = new QLineEdit(view().landingLayer());
    field->show();
    field->setFocus();
    // Focus may arrive later than the request, and keys sent before then would not stand for
    // typing into a focused field.
    ASSERT_TRUE(testing::spinUntil([field] { return field->hasFocus(); }));
    QTest::keyClicks(field, u"notes"_s);

    action(MenuCommands::selectAll)->trigger();
    EXPECT_EQ(field->selectedText(), u"notes"_s);
    action(MenuCommands::undo)->trigger();
    // The line edit joins consecutive typed characters into one undo step, so a single undo
    // removes all five letters.
    EXPECT_EQ(field->text(), QString());
    action(MenuCommands::redo)->trigger();
    EXPECT_EQ(field->text(), u"notes"_s);

    // Without a text field in focus the items do nothing.
    field->clearFocus();
    view().setFocus();
    action(MenuCommands::undo)->trigger();
    // After the redo above, the field still has a step it could undo. Its unchanged text therefore
    // shows that the command did not reach it.
    EXPECT_EQ(field->text(), u"notes"_s);
    // The landing layer owns the field. Deleting it here also takes it out of its parent, so it is
    // not deleted twice.
    delete field;
}

TEST_F(ReaderWindowTest, SizeAndSettingsCommandsReachTheModel)
{
    start();
    waitForFirstEntry();
    const double size = model().preferences().size;
    action(MenuCommands::sizeUp)->trigger();
    EXPECT_EQ(model().preferences().size, size + 1);
    action(MenuCommands::sizeDown)->trigger();
    // The second step down goes below the starting size: from 18 the three commands give 19, 18
    // and 17. This shows that the command does more than undo the step up.
    action(MenuCommands::sizeDown)->trigger();
    EXPECT_EQ(model().preferences().size, size - 1);

    EXPECT_FALSE(model().showSettings());
    action(MenuCommands::settings)->trigger();
    EXPECT_TRUE(model().showSettings());
}

TEST_F(ReaderWindowTest, CheckOpensTheSettingsAndStartsAManualCheck)
{
    start();
    waitForFirstEntry();
    action(MenuCommands::check)->trigger();
    EXPECT_TRUE(model().showSettings());
    // The fake website has no release: the manual check runs and fails.
    ASSERT_TRUE(testing::spinUntil([this] { return !model().checking(); }));
    // Compares the key of the message and not its translated text, so the result does not depend
    // on the interface language.
    EXPECT_EQ(model().status(), "checkError"_copy);
    EXPECT_FALSE(m_site.requestedTargets().isEmpty());
}

TEST_F(ReaderWindowTest, ControlThreeChoosesUpdatesThroughTheNotification)
{
    start();
    activate();
    // Gives the view a route and a history first; otherwise the checks that both are empty
    // afterwards would prove nothing.
    view().push(DesktopRoute::featurePage(DesktopFeature::about));
    // Created after the set-up steps, so that the counts concern the key press below.
    PostedNotifications posted;

    QTest::keyClick(&window(), Qt::Key_3, Qt::ControlModifier);

    ASSERT_EQ(posted.count(NotificationName::desktopSection), 1);
    // The section travels as its text name in the notification's object entry, not as an enum
    // value.
    EXPECT_EQ(posted.posts.first().second.value(NotificationHub::objectKey), QVariant(u"updates"_s));
    EXPECT_EQ(view().section(), DesktopSection::updates);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_TRUE(view().history().isEmpty());
}

TEST_F(ReaderWindowTest, ASectionNotificationWithoutASectionIsIgnored)
{
    start();
    view().push(DesktopRoute::featurePage(DesktopFeature::music));
    // Three objects that name no section: none at all, a name with the wrong capital letter, and a
    // number. The match is exact, so "Updates" is not taken for "updates".
    for (const QVariant &object : {QVariant(), QVariant(u"Updates"_s), QVariant(3)})
        NotificationHub::instance().post(NotificationName::desktopSection, {{NotificationHub::objectKey, object}});
    // Choosing a section clears the route, so the music page still being there shows that none of
    // the three was acted on.
    EXPECT_EQ(view().route(), DesktopRoute::featurePage(DesktopFeature::music));
    EXPECT_EQ(view().section(), DesktopSection::discover);
}

TEST_F(ReaderWindowTest, ControlFOffTheReadingRouteSearchesAndFocusesTheFieldLater)
{
    start();
    activate();
    // A page outside the reading route, where the find command has no article to search.
    view().push(DesktopRoute::collectionPage(Shelf::recent));
    PostedNotifications posted;

    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);

    EXPECT_EQ(posted.count(NotificationName::articleFind), 1);
    EXPECT_EQ(view().section(), DesktopSection::explore);
    EXPECT_EQ(view().route(), std::nullopt);
    EXPECT_TRUE(view().history().isEmpty());
    // The focus request follows after the switch, not with it.
    EXPECT_EQ(posted.count(NotificationName::desktopSearchFocus), 0);
    // Spinning the event loop lets the delayed request through, and the count must reach exactly
    // one.
    ASSERT_TRUE(testing::spinUntil([&] { return posted.count(NotificationName::desktopSearchFocus) == 1; }));
    EXPECT_TRUE(posted.posts.last().second.isEmpty());
}

TEST_F(ReaderWindowTest, ControlFOnTheReadingRouteLeavesTheRouteToTheWorkspace)
{
    start();
    waitForFirstEntry();
    activate();
    // Puts the view on the reading route, the one condition that sets this test apart from the one
    // before it.
    view().openShelf(Shelf::journal);
    PostedNotifications posted;

    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier);

    EXPECT_EQ(posted.count(NotificationName::articleFind), 1);
    EXPECT_EQ(view().route(), DesktopRoute::reading());
    // Off the reading route the same key moves to the explore section; here the section stays as
    // it was.
    EXPECT_EQ(view().section(), DesktopSection::discover);
}

TEST_F(ReaderWindowTest, BackAndGlobalSearchCommandsPostTheirNotifications)
{
    start();
    activate();
    view().push(DesktopRoute::featurePage(DesktopFeature::dashboard));
    PostedNotifications posted;

    QTest::keyClick(&window(), Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(posted.count(NotificationName::desktopBack), 1);
    // The dashboard was the only page pushed, so one step back leaves no route.
    EXPECT_EQ(view().route(), std::nullopt);

    QTest::keyClick(&window(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(posted.count(NotificationName::desktopGlobalSearch), 1);
    EXPECT_EQ(view().section(), DesktopSection::explore);
    ASSERT_TRUE(testing::spinUntil([&] { return posted.count(NotificationName::desktopSearchFocus) == 1; }));
    // The explore section's field takes the keyboard.
    ASSERT_TRUE(testing::spinUntil([] {
        const QWidget *focused = QApplication::focusWidget();
        return focused && focused->objectName() == u"desktop-explore-search"_s;
    }));
}

TEST_F(ReaderWindowTest, FindStepCommandsPostTheirNotifications)
{
    start();
    waitForFirstEntry();
    view().openShelf(Shelf::journal);
    waitForListing();
    // Both step actions are disabled without a find request, and triggering a disabled action does
    // nothing, so no notification would be posted.
    model().openBodyFind(u"the"_s);
    PostedNotifications posted;
    action(MenuCommands::findNext)->trigger();
    action(MenuCommands::findPrevious)->trigger();
    EXPECT_EQ(posted.count(NotificationName::articleFindNext), 1);
    EXPECT_EQ(posted.count(NotificationName::articleFindPrevious), 1);
}

// The relative luminance of a colour, for contrast ratios.
double luminance(const QColor &colour)
{
    // Turns a gamma-encoded sRGB channel between 0 and 1 into linear light: a straight line near
    // black and a power curve above it.
    const auto channel
        = [](double value) { return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so black gives 0 and white gives 1. Green counts most because the
    // eye is most sensitive to it.
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

// The ratio of two colours, the same in either order. Equal colours give 1, and black with white
// gives 1.05 / 0.05 = 21, the largest value possible.
double contrast(const QColor &a, const QColor &b)
{
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The share of a rectangle's pixels that differ clearly from `ground`.
double inked(const QImage &image, const QRect &area, const QColor &ground)
{
    // The area is in image pixels, must lie inside the image and must not be empty, since its size
    // is the divisor at the end.
    int marked = 0;
    // bottom() and right() of a QRect are the last row and column inside it, so both loops include
    // them.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Adds up the differences of the three channels. On a ground of 250, 250, 250 a pixel
            // of 220, 220, 220 differs by exactly 90 and is not counted; 219, 219, 219 differs by
            // 93 and is. Faint antialiasing at the edges thus stays out.
            if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green())
                    + std::abs(pixel.blue() - ground.blue())
                > 90)
                ++marked;
        }
    }
    // For example, 750 marked pixels in an area of 100 by 50 give 0.15.
    return double(marked) / double(area.width() * area.height());
}

TEST_F(ReaderWindowTest, AboutShowsTheMarkNameVersionAndBuild)
{
    // One run of the dialog. The appearance is the text stored in the settings and the scheme is
    // what it should lead to; the two must agree in each row.
    struct Case
    {
        Language language;
        const char *appearance;
        ColorScheme scheme;
        QString version;
        QString build;
        QString shot;
    };
    const Case cases[] = {
        {Language::en, "light", ColorScheme::light, u"Version "_s, u"Build "_s, u"shell-about-en-light"_s},
        {Language::th, "dark", ColorScheme::dark, u"เวอร์ชัน "_s, u"บิลด์ "_s, u"shell-about-th-dark"_s},
        {Language::zh, "light", ColorScheme::light, u"版本 "_s, u"构建 "_s, u"shell-about-zh-light"_s},
        {Language::zh, "dark", ColorScheme::dark, u"版本 "_s, u"构建 "_s, u"shell-about-zh-dark"_s},
    };
    start();
    const BundleInfo bundle = buildBundle();
    // With an empty version, the label check below would compare nothing but the translated
    // prefix.
    ASSERT_FALSE(bundle.version.isEmpty());
    for (const Case &test : cases) {
        SCOPED_TRACE(test.shot.toStdString());
        // The appearance and the language are set before the dialog opens, so each round checks a
        // dialog created under them.
        m_defaults.set(u"desktopAppearance"_s, QString::fromLatin1(test.appearance));
        model().setLanguage(test.language);
        action(MenuCommands::about)->trigger();
        DesktopAboutDialog *about = window().aboutDialog();
        ASSERT_NE(about, nullptr);
        // The sizes and the picture below are taken from a dialog that is on screen and laid out.
        ASSERT_TRUE(nvl::testing::waitForExposed(about));
        EXPECT_EQ(about->windowModality(), Qt::WindowModal);
        EXPECT_EQ(about->nameLabel()->text(), u"Norvale"_s);
        EXPECT_EQ(about->versionLabel()->text(), test.version + bundle.version);
        EXPECT_EQ(about->buildLabel()->text(), test.build + bundle.build);
        EXPECT_EQ(about->closeButton()->text(), Copy(test.language)["done"_copy]);

        // Readable at a glance: a box of some size, a name in large type, every line in
        // a colour that stands out from the window's paper, and the mark drawn.
        EXPECT_GE(about->width(), DesktopAboutDialog::minimumWidth);
        EXPECT_GE(about->height(), 260);
        EXPECT_GE(QFontInfo(about->nameLabel()->font()).pixelSize(), 22);
        const QImage shown = about->grab().toImage();
        testing::saveScreenshot(shown, test.shot);
        const QColor paper = WindowPalette::paper(test.scheme);
        // A point near the corner, in the bare margin, shows the background colour as it was
        // really painted.
        EXPECT_EQ(shown.pixelColor(4, 4), paper);
        // This takes the text colour from each label's palette, not from pixels, where
        // antialiasing would blur it. Whether anything is drawn at all is checked separately
        // below.
        for (QLabel *line : {about->nameLabel(), about->versionLabel(), about->buildLabel()})
            EXPECT_GE(contrast(line->palette().color(QPalette::WindowText), paper), 7.0)
                << line->objectName().toStdString();
        // geometry() is relative to the parent widget, so it fits the picture of the dialog as
        // long as the mark is a direct child of the dialog.
        const QRect mark = about->mark()->geometry();
        EXPECT_EQ(mark.size(), DesktopAboutDialog::markSize);
        EXPECT_GT(inked(shown, mark, paper), 0.15) << "the mark is not drawn";
        // Thin letters cover far less of their label than the mark covers of its box, hence the
        // much lower share.
        EXPECT_GT(inked(shown, about->nameLabel()->geometry(), paper), 0.02) << "the name is not drawn";

        // One box at a time.
        action(MenuCommands::about)->trigger();
        // A second command must bring back the same object and not create another.
        EXPECT_EQ(window().aboutDialog(), about);
        about->closeButton()->click();
        EXPECT_FALSE(about->isVisible());
        // Handles the deletions waiting in the queue at once. The next round needs this, because a
        // dialog still alive would be reused with the old language and appearance.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(window().aboutDialog(), nullptr);
    }
}

TEST_F(ReaderWindowTest, ScreenshotsLightAndDark)
{
    // Stored before start(), so the window comes up light from the beginning.
    m_defaults.set(u"desktopAppearance"_s, u"light"_s);
    start();
    waitForFirstEntry();
    model().setLanguage(Language::en);
    // Reads a pixel close to the corner of the landing layer, where its background shows.
    const auto paperAt = [this] {
        const QImage image = view().landingLayer()->grab().toImage();
        return image.pixelColor(8, 8);
    };
    // The landing page paints its own background.
    const auto landingPaper
        = [](ColorScheme scheme) { return LandingPalette(scheme).c(LandingPalette::pageBackground); };
    // The page may repaint later than the setting changes, so the colour is waited for; the
    // screenshot then shows the finished state.
    ASSERT_TRUE(testing::spinUntil([&] { return paperAt() == landingPaper(ColorScheme::light); }));
    testing::saveScreenshot(window(), u"shell-window-light"_s);

    // The stored setting forces the dark scheme whatever the system's is.
    m_defaults.set(u"desktopAppearance"_s, u"dark"_s);
    // The view's palette follows the stored setting at once, while the painted landing page is
    // waited for below.
    EXPECT_EQ(view().palette().color(QPalette::Window), WindowPalette::paper(ColorScheme::dark));
    ASSERT_TRUE(testing::spinUntil([&] { return paperAt() == landingPaper(ColorScheme::dark); }))
        << paperAt().name().toStdString();
    testing::saveScreenshot(window(), u"shell-window-dark"_s);

    // Anything else follows the system (the test platform's palette is light).
    m_defaults.set(u"desktopAppearance"_s, u"sepia"_s);
    // The expected colour is worked out from the application's palette, so the check also holds on
    // a system with a dark one.
    EXPECT_EQ(view().palette().color(QPalette::Window),
        WindowPalette::paper(Appearance::schemeOf(QGuiApplication::palette())));
}

TEST_F(ReaderWindowTest, NarrowWindowScreenshot)
{
    start();
    waitForFirstEntry();
    model().setLanguage(Language::zh);
    window().resize(760, 600);
    // The view gets its new width through the window's layout, so the compact state is checked
    // only once that width has arrived.
    ASSERT_TRUE(testing::spinUntil([this] { return view().width() == 760; }));
    EXPECT_FALSE(view().sidebar()->isVisible());
    EXPECT_TRUE(view().topBarCompact());
    EXPECT_EQ(window().menuBar()->actions().at(2)->text(), u"编辑"_s);
    // The content takes the sidebar's place once the layout has run.
    ASSERT_TRUE(testing::spinUntil([this] { return view().topBar()->x() == 0; }));
    testing::saveScreenshot(window(), u"shell-window-narrow-zh"_s);
}

// Last in this file: it runs the event loop to its end, as quitting the program does.
TEST_F(ReaderWindowTest, QuittingSavesPendingReadingState)
{
    start();
    waitForFirstEntry();
    view().openShelf(Shelf::journal);
    waitForListing();
    // A copy of the key, kept so that the same entry can be looked up in storage after the event
    // loop has ended.
    const RecordKey opened = model().active()->key;
    // Saving an entry writes the reading state only after a pause, which the manual clock
    // never lets pass.
    action(MenuCommands::save)->trigger();
    // The saved mark exists only in memory at this point. This makes the final check meaningful:
    // whatever is in storage by then was written while quitting.
    EXPECT_FALSE(storage().loadState().saved.contains(opened));

    // The timer fires only once exec() is running. Triggering the command directly would come too
    // early, since a request to quit has no effect before the event loop starts.
    QTimer::singleShot(0, action(MenuCommands::quit), &QAction::trigger);
    QApplication::exec();

    // The app and its model still exist here, so the write came from quitting and not from their
    // destruction.
    EXPECT_TRUE(storage().loadState().saved.contains(opened));
}

TEST(NorvaleApp, TheSupportFolderIsTheDataFolderAndTheBundleIdentifier)
{
    // Asks Qt for the same base folder, so the test does not depend on the platform or on the
    // user's home.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    BundleInfo bundle;
    bundle.identifier = u"org.example.reader"_s;
    EXPECT_EQ(NorvaleApp::supportDirectory(bundle), data + u"/org.example.reader"_s);
    // Without an identifier in Info.json the build's own names the folder.
    EXPECT_EQ(NorvaleApp::supportDirectory(BundleInfo {}), data + u'/' + Bundle::identifier());
    // An empty identifier would make the path above end in a bare slash, and that comparison would
    // still pass.
    EXPECT_FALSE(Bundle::identifier().isEmpty());
}

TEST(NorvaleProgram, StopsWithAMessageWithoutItsResourceFolder)
{
    QProcess program;
    // The given environment replaces the inherited one completely, so it starts as a copy; the
    // program may need other variables, such as library paths.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NVL_RESOURCES"_s, u"/nonexistent/norvale-resources"_s);
    // The offscreen platform lets the program start on a machine without a display, so that a
    // missing display is not what stops it.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    program.setProcessEnvironment(environment);
    program.start(nvl::testing::norvaleProgram(), {u"--skip-opening"_s});
    // Waits up to a minute. A program that carried on without its resources would still be running
    // then and fail here.
    ASSERT_TRUE(program.waitForFinished(60'000));
    // Tells an orderly exit from a crash; the exit code below has a meaning only after a normal
    // exit.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(program.readAllStandardError()).contains(u"resource folder"_s));
}

} // namespace

} // namespace nvl::shelltest
