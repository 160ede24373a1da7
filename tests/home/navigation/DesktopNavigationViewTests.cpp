/*
 * Drives the navigation page as a reader would, with clicks, typed text, resizes, language changes
 * and posted notifications, and checks what its widgets then show. Small hand-written directories
 * pass as JSON through the snapshot decoder, the fixture builds a view over them, and helper
 * methods turn the view's current rows, entries, chips and headers into plain strings that a test
 * can compare. Layout and colour tests use the shipped directory and measure widget positions or
 * pixels of a grabbed image. Searches, section choices and language changes replace widgets, so
 * look rows and entries up again after each of them instead of keeping pointers.
 */
#include "home/navigation/DesktopNavigationView.h"
#include "home/navigation/NavigationIndex.h"
#include "home/navigation/NavigationList.h"
#include "home/navigation/NavigationRow.h"
#include "model/ReaderModelFixture.h"
#include "platform/NotificationHub.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

// The default summary shares no word with the queries used below, so a link that leaves it out can
// be found only by its title or address. Pass an empty string for a link without a summary.
QJsonObject linkRecord(
    const QString &id, const QString &title, const QString &url, const QString &summary = u"About it"_s)
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"summary"_s, summary}, {u"url"_s, url}};
}

QJsonObject groupRecord(const QString &id, const QString &title, const QJsonArray &links)
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"links"_s, links}};
}

QJsonObject sectionRecord(const QString &id, const QString &title, const QJsonArray &groups)
{
    return {{u"id"_s, id}, {u"title"_s, title}, {u"groups"_s, groups}};
}

// Goes through real JSON bytes, so a test directory meets the same decoder and field names as a
// directory read from text.
DesktopNavigationSnapshot::Editions decoded(const QJsonObject &document)
{
    return DesktopNavigationSnapshot::decode(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// English: a reading section (two groups, one named like the section) and a tools
// section; Japanese shares the reading section's id; Thai is present but empty; the
// other languages fall back to English.
DesktopNavigationSnapshot::Editions smallDirectory()
{
    // Six links, three to a section, and the tests count on that. Each link carries one
    // peculiarity: an accent in the title, a word found only in the host, markup in the title, a
    // plain web address, a user name in the address, capitals in scheme and host. Changing one of
    // these texts changes what the searches find.
    const QJsonArray english {
        sectionRecord(u"reading"_s, u"Reading"_s,
            {groupRecord(u"reading"_s, u"Reading"_s,
                 {linkRecord(u"cafe"_s, u"Café notes"_s, u"https://notes.example/"_s, u"Morning pages"_s),
                     linkRecord(u"host"_s, u"Plain"_s, u"https://findme.example.org/"_s, QString())}),
                groupRecord(u"viet"_s, u"Vietnamese & more"_s,
                    {linkRecord(u"tai"_s, u"<b>Kho</b>"_s, u"https://kho.example/"_s, u"tài nguyên mở"_s)})}),
        sectionRecord(u"tools"_s, u"Tools"_s,
            {groupRecord(u"tools"_s, u"Handy tools"_s,
                {linkRecord(u"web"_s, u"Web link"_s, u"https://tools.example/web"_s),
                    linkRecord(u"user"_s, u"With a user"_s, u"https://reader@tools.example/"_s),
                    linkRecord(u"capitals"_s, u"Capitals"_s, u"HTTPS://Tools.Example/Caps"_s)})}),
    };
    // The ids matter more than the titles here: "reading" exists in English too, while "tools"
    // does not exist in Japanese. The language test needs one id of each kind.
    const QJsonArray japanese {
        sectionRecord(u"reading"_s, u"読書"_s,
            {groupRecord(u"g"_s, u"資料"_s, {linkRecord(u"ja"_s, u"資料室"_s, u"https://ja.example/"_s)})}),
        sectionRecord(u"other"_s, u"その他"_s,
            {groupRecord(u"o"_s, u"その他"_s, {linkRecord(u"o"_s, u"O"_s, u"https://o.example/"_s)})})};
    // An empty array and a missing key are different cases: "th" gives an edition with no links,
    // whereas a language without a key, such as "ko", lists the English links.
    return decoded({{u"en"_s, english}, {u"ja"_s, japanese}, {u"th"_s, QJsonArray()}});
}

// One section of `count` links.
DesktopNavigationSnapshot::Editions largeDirectory(int count)
{
    // Ids and titles count from zero, so a directory of 1234 links ends with "l1233" and "Resource
    // 1233". Every title holds the word "Resource", which lets a search match the whole directory.
    QJsonArray links;
    for (int index = 0; index < count; ++index) {
        const QString number = QString::number(index);
        links.append(linkRecord(u"l"_s + number, u"Resource "_s + number, u"https://site"_s + number + u".example/"_s,
            u"A summary long enough to take a line of its own in the list."_s));
    }
    return decoded(
        {{u"en"_s, QJsonArray {sectionRecord(u"big"_s, u"Big"_s, {groupRecord(u"all"_s, u"All"_s, links)})}}});
}

// Holds one view at a time along with the settings it is built on. A test calls makeView() first,
// since the helpers below read through the view pointer without checking it.
class NavigationViewTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        // The settings file lies in the test's own directory, so no setting carries over from
        // another test. It has to exist before the next line, which dereferences it.
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        // A fixed light setting keeps the starting colours independent of the desktop the tests
        // run on; the screenshot tests change it per picture.
        appearance->setSetting(AppearanceSetting::light);
        writeState(englishState());
        start();
    }
    void TearDown() override
    {
        // The view was built on the model and the appearance, so it goes first, while both still
        // exist.
        view.reset();
        // The default locale belongs to the whole process. The test of grouped numbers replaces
        // it, and without this line later tests would format numbers its way.
        QLocale::setDefault(QLocale::system());
        modeltest::ReaderModelTest::TearDown();
    }

    // Replaces the current view, so references and pointers taken from the earlier one are dead
    // after the call. The view is shown at the given size and returned even if the wait for its
    // window fails, which is recorded as a failure and does not stop the test.
    DesktopNavigationView &makeView(
        const DesktopNavigationSnapshot::Editions &editions, int width = 1000, int height = 800)
    {
        // Destroys the old view before the new one is built. The assignment alone would construct
        // the second while the first still lived, and two pages would share one model for a
        // moment.
        view.reset();
        // The last argument receives the text of a copied link, so the tests read it from the list
        // below and need not look at the system clipboard.
        view = std::make_unique<DesktopNavigationView>(
            *m_model, *appearance, editions, [this](const QString &text) { copied.append(text); });
        // Sized before it is shown, so the first layout is already the one for this width, be it
        // wide or compact.
        view->resize(width, height);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    // The link rows built now (replaced ones go once the event loop returns).
    QStringList rowIds() const
    {
        // Holds built rows only. For the small directory that is each listed link, but for a long
        // one it is merely the first screens, so compare long lists through plannedLinks().
        QStringList ids;
        for (const NavigationRow *row : view->list()->rows())
            ids.append(row->link().id);
        return ids;
    }

    // Null when the link is filtered out, and also when its row has not been built yet.
    NavigationRow *row(const QString &id) const
    {
        for (NavigationRow *each : view->list()->rows()) {
            if (each->link().id == id)
                return each;
        }
        return nullptr;
    }

    // In index order: the entry for all categories first, then one per section. The small English
    // directory gives "6", "3", "3".
    QStringList entryCounts() const
    {
        QStringList counts;
        for (const NavigationIndexEntry *entry : view->indexEntries())
            counts.append(entry->countText());
        return counts;
    }

    // Read from the accessible name, which joins title and count with two spaces, as in "Reading
    // 3".
    QStringList chipTexts() const
    {
        QStringList texts;
        for (const NavigationChip *chip : view->chips())
            texts.append(chip->accessibleName());
        return texts;
    }

    // Joins number, title and count with single spaces, so one string such as "01 Reading 3"
    // checks all three labels of a header.
    QStringList headerTexts() const
    {
        QStringList texts;
        for (const NavigationSectionHeader *header : view->list()->sectionHeaders())
            texts.append(header->number() + u' ' + header->title() + u' ' + header->count());
        return texts;
    }

    QString listCount() const { return view->list()->headingCount()->text(); }

    // The entry shown now (a replaced one lives on until the event loop returns).
    NavigationIndexEntry *entry(const QString &name) const
    {
        // Entries are told apart by object name, "navigation-category-" followed by the section's
        // id, or "all" for the entry that chooses no section.
        for (NavigationIndexEntry *each : view->indexEntries()) {
            if (each->objectName() == name)
                return each;
        }
        return nullptr;
    }

    // Empty in two cases: the model has no destination, or it has one that is not a web page. A
    // test that must tell these apart has to look at the model itself.
    std::optional<Url> previewed() const
    {
        if (!m_model->destination())
            return std::nullopt;
        const auto *web = std::get_if<ReaderDestination::Web>(&m_model->destination()->value);
        return web ? std::optional(web->url) : std::nullopt;
    }

    // Gives the widget's rectangle in the view's coordinates, which the screenshot tests use to
    // pick pixels out of the grabbed picture.
    QRect areaIn(const QWidget *widget) const { return QRect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size()); }

    // Waits until the list's column stands under the heading when the list holds it, and is
    // as tall as its rows ask, so that none is squeezed.
    void waitForListLayout() const
    {
        const auto *column = view->list()->findChild<QWidget *>(u"navigation-column"_s);
        // qWaitFor runs the event loop between tries, so pending layout requests are handled while
        // it waits. The state is read anew at each try, because the heading may move into the list
        // or out of it in the meantime.
        EXPECT_TRUE(QTest::qWaitFor([this, column] {
            return column->y() == (view->headingScrolls() ? view->heading()->height() : 0)
                && column->height() >= column->heightForWidth(column->width());
        }));
    }

    // Declared before the appearance built on it, so it is destroyed after it: members go in
    // reverse order.
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    std::unique_ptr<DesktopNavigationView> view;
    // Each copied link is appended, so a test that copies several times clears the list in
    // between.
    QStringList copied;
};

TEST_F(NavigationViewTest, TheIndexIsAColumnFrom720AndChipsBelow)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    // 720 is the first wide width and 719 the last compact one, so both sides of the limit are
    // checked, and then the way back.
    makeView(editions, 720);
    EXPECT_FALSE(view->compact());
    EXPECT_TRUE(view->indexColumn()->isVisible());
    EXPECT_FALSE(view->chipRow()->isVisible());
    EXPECT_EQ(view->indexColumn()->width(), DesktopNavigationView::indexWidth);
    view->resize(719, 800);
    // Checked straight after resize() with no wait: the change between column and chips has to
    // happen within the resize itself.
    EXPECT_TRUE(view->compact());
    EXPECT_FALSE(view->indexColumn()->isVisible());
    EXPECT_TRUE(view->chipRow()->isVisible());
    EXPECT_EQ(chipTexts(), (QStringList {u"All categories  6"_s, u"Reading  3"_s, u"Tools  3"_s}));
    view->resize(720, 800);
    EXPECT_TRUE(view->indexColumn()->isVisible());
}

TEST_F(NavigationViewTest, TextsComeFromTheInterfaceLanguage)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    EXPECT_EQ(view->objectName(), u"desktop-navigation"_s);
    EXPECT_EQ(view->caption()->text(), u"K.M. / DIRECTORY"_s);
    EXPECT_EQ(view->title()->text(), u"Navigation"_s);
    EXPECT_EQ(view->description()->text(), u"Websites, tools and resources, arranged by topic."_s);
    // The number is the total of links in the edition, here three in each of two sections.
    EXPECT_EQ(view->statusLabel()->text(), u"Offline directory · 6"_s);
    EXPECT_EQ(view->searchField()->placeholderText(), u"Search resources"_s);
    EXPECT_EQ(view->indexHeading()->text(), u"Categories"_s);
    EXPECT_EQ(view->clearButton()->accessibleName(), u"Clear search"_s);
    EXPECT_EQ(view->list()->headingTitle()->text(), u"All categories"_s);
    ASSERT_NE(view->findChild<QLineEdit *>(u"navigation-search"_s), nullptr);
    ASSERT_NE(view->findChild<QWidget *>(u"navigation-categories"_s), nullptr);
    ASSERT_NE(view->findChild<QWidget *>(u"navigation-resources"_s), nullptr);
    ASSERT_NE(entry(u"navigation-category-all"_s), nullptr);
    ASSERT_NE(entry(u"navigation-category-tools"_s), nullptr);
    EXPECT_TRUE(entry(u"navigation-category-all"_s)->isChecked());
    ASSERT_NE(view->findChild<NavigationRow *>(u"navigation-link-cafe"_s), nullptr);

    // The same view stays up while the language changes, so its texts must be replaced in place.
    m_model->setLanguage(Language::th);
    EXPECT_EQ(view->title()->text(), u"ไดเรกทอรี"_s);
    EXPECT_EQ(view->searchField()->placeholderText(), u"ค้นหาแหล่งข้อมูล"_s);
    EXPECT_EQ(view->clearButton()->accessibleName(), u"ล้างการค้นหา"_s);
    m_model->setLanguage(Language::zh);
    EXPECT_EQ(view->description()->text(), u"常用网站、工具与资源，按主题浏览。"_s);
    // Catches both a missing translation and one left in English. English is let through in the
    // second check because it would be compared with itself.
    for (Language language : allLanguages) {
        for (auto text : {DesktopNavigationView::Text::copyLink, DesktopNavigationView::Text::clearSearch,
                 DesktopNavigationView::Text::description}) {
            EXPECT_FALSE(DesktopNavigationView::text(text, language).isEmpty());
            EXPECT_TRUE(language == Language::en
                || DesktopNavigationView::text(text, language) != DesktopNavigationView::text(text, Language::en));
        }
    }
}

TEST_F(NavigationViewTest, BlanksShowTheClearButtonButListEverything)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    // A section is chosen first, so that clearing the search can be seen to leave that choice
    // alone.
    view->selectSection(u"tools"_s);
    EXPECT_FALSE(view->clearButton()->isVisible());
    // Three spaces are a text that can be cleared, so the button shows, but they hold nothing to
    // search for, so the three tools stay listed.
    view->setQuery(u"   "_s);
    EXPECT_TRUE(view->clearButton()->isVisible());
    EXPECT_EQ(rowIds(), (QStringList {u"web"_s, u"user"_s, u"capitals"_s}));
    EXPECT_EQ(listCount(), u"3"_s);
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    EXPECT_EQ(view->query(), QString());
    EXPECT_EQ(view->searchField()->text(), QString());
    EXPECT_FALSE(view->clearButton()->isVisible());
    // The chosen section stays.
    EXPECT_EQ(view->selectedSection(), std::optional(u"tools"_s));
}

TEST_F(NavigationViewTest, SearchingListsMatchingLinksByTitleSummaryOrAddress)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    struct Case
    {
        const char *name;
        QString query;
        QStringList ids;
        QString count;
    };
    // The cases run one after another in the same view, each query replacing the last. "TAI
    // NGUYEN" finds "tài nguyên mở" because case and marks are both ignored. "vietnamese" stands
    // only in a group's title and finds nothing, so titles of groups are not searched. "tools"
    // finds three links all the same, since each has tools.example in its address.
    const QList<Case> cases {
        {"only in the host", u"findme"_s, {u"host"_s}, u"1"_s},
        {"accents ignored", u"cafe"_s, {u"cafe"_s}, u"1"_s},
        {"capitals and Vietnamese marks", u"TAI NGUYEN"_s, {u"tai"_s}, u"1"_s},
        {"only in a group title", u"vietnamese"_s, {}, u"0"_s},
        {"only in a section title", u"tools"_s, {u"web"_s, u"user"_s, u"capitals"_s}, u"3"_s},
        {"the address as written", u"Tools.Example/Caps"_s, {u"capitals"_s}, u"1"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        view->setQuery(test.query);
        EXPECT_EQ(rowIds(), test.ids);
        EXPECT_EQ(listCount(), test.count);
        // The empty view must be there exactly when no link matches, so a leftover from the case
        // before fails here as well.
        EXPECT_EQ(view->list()->emptyView() != nullptr, test.ids.isEmpty());
        // The index keeps the counts of the whole directory.
        EXPECT_EQ(entryCounts(), (QStringList {u"6"_s, u"3"_s, u"3"_s}));
    }
}

TEST_F(NavigationViewTest, TheEmptyStatesResetClearsTheSearchAndTheSection)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    QTest::mouseClick(entry(u"navigation-category-tools"_s), Qt::LeftButton);
    EXPECT_EQ(view->selectedSection(), std::optional(u"tools"_s));
    EXPECT_EQ(view->list()->headingTitle()->text(), u"Tools"_s);
    // Each key searches anew within the chosen section: "c" and "ca" still match Capitals, and
    // "caf" leaves nothing. Café notes lies in the other section and so does not appear.
    QTest::keyClicks(view->searchField(), u"cafe"_s);
    EXPECT_TRUE(rowIds().isEmpty());
    ASSERT_NE(view->list()->emptyView(), nullptr);
    EXPECT_EQ(listCount(), u"0"_s);
    // The button belongs to the empty state and is valid only until the click below, which brings
    // the list back. Afterwards the list is asked again.
    QPushButton *reset = view->list()->resetButton();
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->objectName(), u"navigation-reset-search"_s);
    EXPECT_EQ(reset->text(), u"Clear search"_s);
    EXPECT_EQ(view->list()->emptyView()->findChild<QLabel *>(u"navigation-empty-title"_s)->text(), u"No matches"_s);
    QTest::mouseClick(reset, Qt::LeftButton);
    EXPECT_EQ(view->query(), QString());
    EXPECT_EQ(view->searchField()->text(), QString());
    // This is where it differs from the clear button in the search field, which empties the query
    // but keeps the section.
    EXPECT_EQ(view->selectedSection(), std::nullopt);
    EXPECT_FALSE(view->clearButton()->isVisible());
    EXPECT_EQ(view->list()->emptyView(), nullptr);
    EXPECT_EQ(rowIds().size(), 6);
    EXPECT_TRUE(entry(u"navigation-category-all"_s)->isChecked());
}

TEST_F(NavigationViewTest, AChosenSectionIsNumberedFromOneAndItsCountsFollowTheSearch)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    // Numbers give the place in the list as shown, not in the directory: Tools is 02 among all
    // sections and becomes 01 once it is listed alone.
    EXPECT_EQ(headerTexts(), (QStringList {u"01 Reading 3"_s, u"02 Tools 3"_s}));
    view->selectSection(u"tools"_s);
    EXPECT_EQ(headerTexts(), (QStringList {u"01 Tools 3"_s}));
    EXPECT_TRUE(entry(u"navigation-category-tools"_s)->isChecked());
    EXPECT_FALSE(entry(u"navigation-category-all"_s)->isChecked());
    view->setQuery(u"web"_s);
    // Header and list heading count the matches, here only Web link, while the index entry checked
    // below still shows the section's full three.
    EXPECT_EQ(headerTexts(), (QStringList {u"01 Tools 1"_s}));
    EXPECT_EQ(listCount(), u"1"_s);
    EXPECT_EQ(entry(u"navigation-category-tools"_s)->countText(), u"3"_s);
    view->resize(700, 800);
    EXPECT_EQ(chipTexts(), (QStringList {u"All categories  6"_s, u"Reading  3"_s, u"Tools  3"_s}));
    // Chips stand in the order of the index: 0 is all categories, 1 is Reading, 2 is Tools.
    // Narrowing the page has to carry over the choice made while it was wide.
    EXPECT_TRUE(view->chips().at(2)->isChecked());
    // Choosing the chosen one again changes nothing, and a chip chooses as an entry does.
    QTest::mouseClick(view->chips().at(2), Qt::LeftButton);
    EXPECT_EQ(view->selectedSection(), std::optional(u"tools"_s));
    EXPECT_TRUE(view->chips().at(2)->isChecked());
    QTest::mouseClick(view->chips().at(0), Qt::LeftButton);
    EXPECT_EQ(view->selectedSection(), std::nullopt);
    // Going back to all sections leaves the search in force, as the two filters are independent.
    EXPECT_EQ(view->query(), u"web"_s);
}

TEST_F(NavigationViewTest, GroupedNumbersFollowTheLocaleAndPlainOnesAreDigits)
{
    // Names the locale outright, because the thousands separator differs between systems: 1234
    // becomes "1,234" here and could be "1.234" or "1 234" elsewhere.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const DesktopNavigationSnapshot::Editions editions = largeDirectory(1234);
    makeView(editions, 1000, 800);
    // Two entries, both with the full number: all categories and the single section that holds
    // every link.
    EXPECT_EQ(entryCounts(), (QStringList {u"1,234"_s, u"1,234"_s}));
    EXPECT_EQ(listCount(), u"1,234"_s);
    EXPECT_EQ(headerTexts(), (QStringList {u"01 Big 1,234"_s}));
    // The status line and the chips write the number without a separator, unlike the index, the
    // list heading and the section header.
    EXPECT_EQ(view->statusLabel()->text(), u"Offline directory · 1234"_s);
    EXPECT_EQ(chipTexts(), (QStringList {u"All categories  1234"_s, u"Big  1234"_s}));
}

TEST_F(NavigationViewTest, RowsAreBuiltAsTheyComeIntoView)
{
    const DesktopNavigationSnapshot::Editions editions = largeDirectory(1234);
    makeView(editions, 1000, 800);
    NavigationList *list = view->list();
    // The list knows its full length from the start, even though only a few of its rows exist as
    // widgets.
    EXPECT_EQ(list->plannedLinks(), 1234);
    const qsizetype first = list->rows().size();
    // Loose bounds on purpose: how many rows fill 800 pixels depends on fonts, but it is more than
    // a handful and far from the whole list.
    EXPECT_GT(first, 5);
    EXPECT_LT(first, 100);
    // Scrolling to the end of what is built builds the next screens, down to the last row.
    QScrollBar *bar = list->verticalScrollBar();
    qsizetype before = 0;
    // Ends after a pass that adds no row, so a list that stops building early ends the loop as
    // well, and the count below then fails.
    while (list->rows().size() != before) {
        before = list->rows().size();
        // Delivers the pending layout requests, so that the new rows can count in the bar's
        // maximum before the next jump to the end. Otherwise the jump could stop at the old end
        // and build nothing more.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bar->setValue(bar->maximum());
    }
    EXPECT_EQ(list->rows().size(), 1234);
    EXPECT_EQ(list->rows().constLast()->link().id, u"l1233"_s);
    // A new search starts at the top with a screenful again.
    view->setQuery(u"resource"_s);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_LT(view->list()->rows().size(), 100);
}

// The window's smallest content, 700 × 560, gives the page its whole width and 508 of its
// height: the top bar and its rule take the rest.
constexpr QSize shortWindowPage {700, 508};

// On a page too short for the heading, the search bar, the chips and a useful list at once,
// the heading is the first thing in the list's scroll and goes with the rows: the list
// keeps at least half the page, and once the heading is scrolled off, the list's heading,
// the first section's header and its first row show whole, at their full height. A chip or a search takes
// the list back to its top, not back to the heading. On a taller page the heading stands
// above the search bar again.
TEST_F(NavigationViewTest, OnAShortPageTheHeadingScrollsAwayWithTheListSoItsFirstRowsShow)
{
    // The shipped directory is used because the heights depend on real titles and summaries in
    // each language.
    const DesktopNavigationSnapshot::Editions &shipped = DesktopNavigationSnapshot::editions();
    ASSERT_FALSE(shipped.isEmpty());
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        SCOPED_TRACE(raw(language).toStdString());
        m_model->setLanguage(language);
        makeView(shipped, shortWindowPage.width(), shortWindowPage.height());
        waitForListLayout();
        NavigationList *list = view->list();
        QWidget *viewport = list->viewport();
        EXPECT_GE(viewport->height(), DesktopNavigationView::leastListShare * view->height());
        ASSERT_TRUE(view->headingScrolls());
        // Position 0 in the viewport means the heading is the first thing seen before any
        // scrolling.
        EXPECT_EQ(view->heading()->mapTo(viewport, QPoint()).y(), 0) << "the heading does not open the list";
        EXPECT_TRUE(view->heading()->isVisible());

        // Scrolling by exactly the heading's height puts the list's own heading at the top edge.
        // The same value is the "top" that a chip or a search returns to further down.
        const int top = view->heading()->height();
        list->verticalScrollBar()->setValue(top);
        // Scrolling may build further rows and lay the column out again, so positions are read
        // only once it has settled.
        waitForListLayout();
        const auto shownWhole = [viewport](const QWidget *part) {
            return viewport->rect().contains(QRect(part->mapTo(viewport, QPoint()), part->size()));
        };
        EXPECT_TRUE(shownWhole(list->headingTitle()->parentWidget()));
        ASSERT_FALSE(list->sectionHeaders().isEmpty());
        EXPECT_TRUE(shownWhole(list->sectionHeaders().first()));
        ASSERT_FALSE(list->rows().isEmpty());
        const NavigationRow *first = list->rows().first();
        EXPECT_TRUE(shownWhole(first));
        // A row whose text wraps needs more height at smaller widths. Being fully visible is not
        // enough, since a squeezed row would also fit while cutting its text.
        EXPECT_EQ(first->height(), first->heightForWidth(first->width()));

        // Starts from the far end, so that the return to the top is a real move and not a position
        // that happened to be right.
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        view->chips().at(1)->click();
        EXPECT_EQ(list->verticalScrollBar()->value(), top);
        view->setQuery(u"a"_s);
        EXPECT_EQ(list->verticalScrollBar()->value(), top);
    }

    // The last size is as narrow as the short page, so it is the height that decides where the
    // heading stands, not the change between chips and column.
    for (const QSize tall : {QSize(1320, 784), QSize(1000, 624), QSize(700, 784)}) {
        view->resize(tall);
        EXPECT_FALSE(view->headingScrolls()) << tall.width() << " × " << tall.height();
        // The heading changes parents: inside the list's scroll on a short page, a direct child of
        // the view at its upper edge on a taller one.
        EXPECT_EQ(view->heading()->parentWidget(), view.get());
        EXPECT_EQ(view->heading()->geometry().top(), 0);
    }
    // A list scrolled down keeps its rows where they stood as the heading moves into it and out.
    NavigationList *list = view->list();
    waitForListLayout();
    // The view is 700 wide from the last size above, and the short page is too, so no text wraps
    // differently while the heading moves.
    list->verticalScrollBar()->setValue(300);
    // The pointer is used again after both resizes, so resizing must keep the rows and not build
    // them anew.
    const NavigationRow *row = list->rows().at(2);
    const int place = row->mapTo(list->viewport(), QPoint()).y();
    view->resize(shortWindowPage);
    EXPECT_TRUE(view->headingScrolls());
    waitForListLayout();
    // For the row to stay put, the scroll value has to grow by the heading's height. With a
    // heading of 150, for example, 300 becomes 450, and it falls back to 300 when the heading
    // leaves.
    EXPECT_EQ(row->mapTo(list->viewport(), QPoint()).y(), place);
    view->resize(QSize(700, 784));
    EXPECT_FALSE(view->headingScrolls());
    waitForListLayout();
    EXPECT_EQ(row->mapTo(list->viewport(), QPoint()).y(), place);
}

// The short page in three languages, light and dark, with the heading in view and
// scrolled off; its first row reads on the page.
TEST_F(NavigationViewTest, ScreenshotsOfTheShortPage)
{
    const DesktopNavigationSnapshot::Editions &shipped = DesktopNavigationSnapshot::editions();
    for (const Language language : {Language::en, Language::th, Language::zh}) {
        for (const AppearanceSetting setting : {AppearanceSetting::light, AppearanceSetting::dark}) {
            const QString name = u"navigation-short-"_s + raw(language)
                + (setting == AppearanceSetting::dark ? u"-dark"_s : u"-light"_s);
            SCOPED_TRACE(name.toStdString());
            // Language and colours are set before the view is made, so each picture shows a
            // freshly built page and not one that was changed while open.
            m_model->setLanguage(language);
            appearance->setSetting(setting);
            makeView(shipped, shortWindowPage.width(), shortWindowPage.height());
            waitForListLayout();
            testing::saveScreenshot(view->grab().toImage(), name);
            view->list()->verticalScrollBar()->setValue(view->heading()->height());
            waitForListLayout();
            const QImage image = view->grab().toImage();
            testing::saveScreenshot(image, name + u"-scrolled"_s);
            const NavigationColors colors = view->colors();
            ASSERT_FALSE(view->list()->rows().isEmpty());
            const QRect first = areaIn(view->list()->rows().first());
            // The row has to lie wholly inside the picture, or the measurement below would reach
            // for pixels that are not there.
            ASSERT_TRUE(image.rect().contains(first));
            EXPECT_GE(testing::highestContrast(image, first, colors.background), 4.5);
        }
    }
}

TEST_F(NavigationViewTest, ALanguageChangeKeepsTheSectionOnlyWhereItsIdIsFound)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    // A blank query filters nothing but is still a text, so it can be followed through the
    // language changes without altering the lists.
    view->setQuery(u"  "_s);
    view->selectSection(u"tools"_s);
    m_model->setLanguage(Language::ja);
    // Japanese has no section with the id "tools", so the choice falls back to all sections and
    // both Japanese links are listed.
    EXPECT_EQ(view->selectedSection(), std::nullopt);
    EXPECT_EQ(view->query(), u"  "_s);
    EXPECT_EQ(rowIds(), (QStringList {u"ja"_s, u"o"_s}));
    view->selectSection(u"reading"_s);
    m_model->setLanguage(Language::en);
    // The id "reading" is found in both editions, so the choice holds although its title changes
    // from 読書 to Reading.
    EXPECT_EQ(view->selectedSection(), std::optional(u"reading"_s));
    EXPECT_EQ(rowIds(), (QStringList {u"cafe"_s, u"host"_s, u"tai"_s}));

    // Thai is there but empty: an empty page, not the English one.
    m_model->setLanguage(Language::th);
    EXPECT_EQ(view->total(), 0);
    EXPECT_EQ(view->statusLabel()->text(), u"ไดเรกทอรีออฟไลน์ · 0"_s);
    // One count only: the entry for all categories is there even when there are no sections.
    EXPECT_EQ(entryCounts(), QStringList {u"0"_s});
    EXPECT_EQ(listCount(), u"0"_s);
    ASSERT_NE(view->list()->emptyView(), nullptr);
    ASSERT_NE(view->list()->resetButton(), nullptr);
    // Korean is missing from the file: the English edition.
    m_model->setLanguage(Language::ko);
    EXPECT_EQ(view->total(), 6);
    // The texts of the page and the edition it lists are chosen separately, so a Korean title
    // stands above English links.
    EXPECT_EQ(view->title()->text(), u"탐색 링크"_s);
}

TEST_F(NavigationViewTest, AnEmptyDirectoryShowsZeroCountsAndTheEmptyState)
{
    // No edition at all, not even the English one that other languages fall back to.
    const DesktopNavigationSnapshot::Editions none;
    makeView(none);
    EXPECT_EQ(view->total(), 0);
    EXPECT_EQ(view->statusLabel()->text(), u"Offline directory · 0"_s);
    EXPECT_EQ(entryCounts(), QStringList {u"0"_s});
    EXPECT_EQ(listCount(), u"0"_s);
    ASSERT_NE(view->list()->emptyView(), nullptr);
    EXPECT_TRUE(view->list()->resetButton()->isVisible());
    // There is nothing to clear here, so the click must simply leave the page in its empty state.
    QTest::mouseClick(view->list()->resetButton(), Qt::LeftButton);
    EXPECT_NE(view->list()->emptyView(), nullptr);
}

TEST_F(NavigationViewTest, GroupHeadingsOnlyWhereTheyDifferAndRowsShowTextAsWritten)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    // The reading group is named like its section; the others have their headings.
    EXPECT_EQ(view->list()->groupHeadings(), (QStringList {u"Vietnamese & more"_s, u"Handy tools"_s}));
    NavigationRow *plain = row(u"host"_s);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->showsSummary());
    EXPECT_EQ(plain->accessibleName(), u"Plain, findme.example.org"_s);
    // Without a summary the row has one line of text less, so it must not keep the space for it.
    EXPECT_LT(plain->height(), row(u"cafe"_s)->height());
    NavigationRow *markup = row(u"tai"_s);
    ASSERT_NE(markup, nullptr);
    // The tags are part of the title and appear as typed. Were the title taken as rich text, they
    // would vanish and turn the word bold.
    EXPECT_EQ(markup->accessibleName(), u"<b>Kho</b>, tài nguyên mở, kho.example"_s);
    // The host is shown in small letters, though the address itself keeps its capitals when it is
    // copied or opened.
    EXPECT_EQ(row(u"capitals"_s)->hostText(), u"tools.example"_s);
    // Titles with "&" keep it in the texts and double it in buttons.
    m_model->setLanguage(Language::ja);
    // Switching there and back builds the rows anew, so the row is looked up again and the earlier
    // pointers are no longer used.
    m_model->setLanguage(Language::en);
    EXPECT_EQ(row(u"cafe"_s)->text(), u"Café notes"_s);
}

TEST_F(NavigationViewTest, APressPreviewsWebLinksWhileTheMenuOpensAndCopiesAnyLink)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    struct Case
    {
        const char *id;
        QString written;
        bool previewed;
    };
    // An address with a user name in it, or with its scheme and host in capitals, is not previewed
    // by a press. Its menu still opens and copies it.
    const QList<Case> cases {
        {"web", u"https://tools.example/web"_s, true},
        {"user", u"https://reader@tools.example/"_s, false},
        {"capitals", u"HTTPS://Tools.Example/Caps"_s, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.id);
        // Cleared for each case; otherwise the preview of the first link would still be there when
        // the second is expected to have none.
        m_model->setDestination(std::nullopt);
        m_opener->opened.clear();
        copied.clear();
        NavigationRow *pressed = row(QString::fromLatin1(test.id));
        ASSERT_NE(pressed, nullptr);
        QTest::mouseClick(pressed, Qt::LeftButton);
        EXPECT_EQ(previewed().has_value(), test.previewed);
        if (test.previewed) {
            EXPECT_EQ(previewed()->text(), test.written);
        }

        // Made without a parent, so the test owns the menu and deletes it. Its actions are
        // triggered directly, as showing the menu would wait for a user.
        std::unique_ptr<QMenu> menu(view->linkMenu(pressed->link(), nullptr));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts.append(action->text());
        EXPECT_EQ(texts, (QStringList {u"Open in browser"_s, u"Copy link"_s}));
        menu->findChild<QAction *>(u"navigation-action-open-browser"_s)->trigger();
        ASSERT_EQ(m_opener->opened.size(), 1);
        // Compared with the text as written, so neither the user name nor the capitals may be lost
        // on the way to the browser. The copied text is held to the same below.
        EXPECT_EQ(m_opener->opened.at(0).text(), test.written);
        menu->findChild<QAction *>(u"navigation-action-copy-link"_s)->trigger();
        EXPECT_EQ(copied, QStringList {test.written});
    }
    // Korean has no edition of its own and lists the English one, with Korean menus.
    m_model->setLanguage(Language::ko);
    ASSERT_NE(row(u"web"_s), nullptr);
    std::unique_ptr<QMenu> menu(view->linkMenu(row(u"web"_s)->link(), nullptr));
    EXPECT_EQ(menu->actions().at(0)->text(), u"브라우저에서 열기"_s);
    EXPECT_EQ(menu->actions().at(1)->text(), u"링크 복사"_s);
}

TEST_F(NavigationViewTest, TheSearchCommandFocusesTheFieldWhileThePageShows)
{
    const DesktopNavigationSnapshot::Editions editions = smallDirectory();
    makeView(editions);
    view->activateWindow();
    // hasFocus() is true only in an active window, so the test waits for activation first.
    // focusWidget() does not need it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    row(u"cafe"_s)->setFocus();
    EXPECT_NE(view->focusWidget(), view->searchField());
    // The field is checked straight after the post, with no event loop in between, so the page
    // must react within the call.
    NotificationHub::instance().post(u"NorvaleReaderSearch"_s);
    EXPECT_EQ(view->focusWidget(), view->searchField());
    EXPECT_TRUE(view->searchField()->hasFocus());

    // Hidden, the page leaves the focus where it is.
    row(u"cafe"_s)->setFocus();
    view->hide();
    NotificationHub::instance().post(NotificationName::readerSearch);
    EXPECT_NE(view->focusWidget(), view->searchField());
}

// The page in three languages, light and dark, at the window's default size; Thai on a
// narrow page in dark; a search without a result.
TEST_F(NavigationViewTest, Screenshots)
{
    struct Shot
    {
        Language language;
        AppearanceSetting setting;
        int width;
        QString query;
        const char *name;
    };
    const QList<Shot> shots {
        {Language::en, AppearanceSetting::light, 1320, QString(), "navigation-en-light"},
        {Language::en, AppearanceSetting::dark, 1320, QString(), "navigation-en-dark"},
        {Language::th, AppearanceSetting::light, 1320, QString(), "navigation-th-light"},
        {Language::th, AppearanceSetting::dark, 1320, QString(), "navigation-th-dark"},
        {Language::zh, AppearanceSetting::light, 1320, QString(), "navigation-zh-light"},
        {Language::zh, AppearanceSetting::dark, 1320, QString(), "navigation-zh-dark"},
        {Language::th, AppearanceSetting::dark, 700, QString(), "navigation-th-narrow-dark"},
        {Language::en, AppearanceSetting::light, 1320, u"no such resource"_s, "navigation-en-no-result"},
    };
    const DesktopNavigationSnapshot::Editions &shipped = DesktopNavigationSnapshot::editions();
    ASSERT_FALSE(shipped.isEmpty());
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name);
        m_model->setLanguage(shot.language);
        appearance->setSetting(shot.setting);
        makeView(shipped, shot.width, 860);
        // Set for every shot: an empty query changes nothing, and the last shot asks for a text
        // without matches.
        view->setQuery(shot.query);
        // Finishes the pending layouts, so that the picture and the rectangles read after it
        // belong to the same arrangement.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = view->grab().toImage();
        testing::saveScreenshot(image, QString::fromLatin1(shot.name));

        const NavigationColors colors = view->colors();
        const ColorScheme scheme = shot.setting == AppearanceSetting::dark ? ColorScheme::dark : ColorScheme::light;
        EXPECT_EQ(colors, NavigationColors::of(scheme));
        // A pixel near the corner, where nothing but the page itself is painted, ties the picture
        // to the background that the contrast checks are measured against.
        EXPECT_EQ(image.pixelColor(2, 2), colors.background) << image.pixelColor(2, 2).name().toStdString();
        EXPECT_GE(testing::highestContrast(image, areaIn(view->title()), colors.background), 4.5);
        EXPECT_GE(testing::highestContrast(image, areaIn(view->statusLabel()), colors.background), 4.5);
        // The motif is drawn in the accent, a blue whose strokes stay bluish where they
        // blend into the page.
        const QRect motif = areaIn(view->motif());
        int accentPixels = 0;
        for (int y = motif.top(); y <= motif.bottom(); ++y) {
            for (int x = motif.left(); x <= motif.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Blue must exceed red by more than 30. A near-grey pixel such as (240, 240, 245)
                // differs by 5 and is not counted, while a blue such as (40, 90, 200) differs by
                // 160 and is.
                accentPixels += pixel.blue() - pixel.red() > 30 ? 1 : 0;
            }
        }
        EXPECT_GT(accentPixels, 20);
        if (shot.width < DesktopNavigationView::wideFrom) {
            EXPECT_FALSE(view->indexColumn()->isVisible());
            for (const NavigationChip *chip : view->chips()) {
                const QRect area = areaIn(chip);
                // Chips can run past the edge of a narrow page, so those that are cut off are left
                // out.
                if (image.rect().contains(area)) {
                    EXPECT_GE(testing::highestContrast(image, area, colors.background), 4.5);
                }
            }
        } else {
            // The chosen entry lies on a tint of the accent; its title reads on it.
            const QRect all = areaIn(entry(u"navigation-category-all"_s));
            // Taken three pixels in from the left edge at half height, clear of the title, so it
            // gives the entry's own ground and not the page's.
            const QColor tint = image.pixelColor(all.left() + 3, all.center().y());
            EXPECT_NE(tint, colors.background);
            EXPECT_GE(testing::highestContrast(image, all, tint), 4.5);
        }
        if (shot.query.isEmpty()) {
            ASSERT_FALSE(view->list()->rows().isEmpty());
            for (const NavigationRow *each : view->list()->rows()) {
                const QRect area = areaIn(each);
                // The list builds more rows than fit the page, and only those lying wholly within
                // the picture have pixels to measure.
                if (image.rect().contains(area)) {
                    EXPECT_GE(testing::highestContrast(image, area, colors.background), 4.5)
                        << each->link().id.toStdString();
                }
            }
        } else {
            QWidget *empty = view->list()->emptyView();
            // Stops the test here, since the next check looks for a label inside the empty view.
            ASSERT_NE(empty, nullptr);
            EXPECT_GE(testing::highestContrast(
                          image, areaIn(empty->findChild<QLabel *>(u"navigation-empty-title"_s)), colors.background),
                4.5);
            EXPECT_TRUE(view->list()->resetButton()->isVisible());
        }
    }
}

} // namespace
} // namespace nvl
