/*
 * Drives the article contents list through its widgets and checks the rows, the search, the jumps
 * and the pin. The fixture chains a temporary folder, a defaults store in it, the open and pinned
 * state over that store, and the list over that state. A test fills the list with show(), acts on
 * a row or button, then reads the result from the rows, the callbacks or the state. Restarts are
 * imitated by opening a second store over the same file.
 */
#include "platform/UserDefaults.h"
#include "workspace/ReaderContents.h"
#include "workspace/ReaderContentsRow.h"
#include "workspace/ReaderContentsState.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// Ids run from h1 to h followed by the count, and the tests look rows up by them.
QList<Heading> headings(int count, int level = 2)
{
    QList<Heading> list;
    for (int index = 1; index <= count; ++index)
        list.append({u"h%1"_s.arg(index), u"Heading %1"_s.arg(index), level, true});
    return list;
}

class ReaderContentsTest : public ::testing::Test
{
protected:
    QString defaultsPath() const { return QDir(m_dir.path()).filePath(u"UserDefaults.json"_s); }

    // A fresh store over the same file, as after a restart.
    std::unique_ptr<UserDefaults> reopenDefaults() const { return std::make_unique<UserDefaults>(defaultsPath()); }

    // The rows on show, in order (rows of an earlier update are hidden until deleted).
    QList<ReaderContentsRow *> rows() const
    {
        QList<ReaderContentsRow *> shown;
        for (ReaderContentsRow *row : contents->findChildren<ReaderContentsRow *>()) {
            if (!row->isHidden())
                shown.append(row);
        }
        // The order of findChildren says nothing about the place on screen, so the rows are sorted
        // by their laid-out y. This needs show() to have run the layout first.
        std::sort(shown.begin(), shown.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        return shown;
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (ReaderContentsRow *row : rows())
            ids.append(row->id());
        return ids;
    }

    ReaderContentsRow *row(const QString &id) const
    {
        for (ReaderContentsRow *candidate : rows()) {
            if (candidate->id() == id)
                return candidate;
        }
        // A heading that the search filters out has no shown row and gives null, so a test whose
        // row may be missing asserts on it before use.
        return nullptr;
    }

    QWidget &searchField() const { return *contents->findChild<QLineEdit *>(u"desktop-contents-search"_s); }
    QToolButton &pinButton() const { return *contents->findChild<QToolButton *>(u"pinArticleContents"_s); }

    void show(const QList<Heading> &list, bool hasChapters = false, std::optional<QString> selected = {})
    {
        // The copy is fixed to English, which the accessible names expected below depend on.
        contents->setContents(list, hasChapters, selected, Copy(Language::en));
        contents->resize(190, 700);
        contents->show();
        // Runs the pending layout work, so that the rows have their final positions before a test
        // sorts or clicks them.
        QCoreApplication::processEvents();
    }

    // The order of these members matters: the store's path comes from the folder, the state refers
    // to the store and the list to the state. They are built downwards and destroyed upwards, so
    // the list goes first.
    QTemporaryDir m_dir;
    UserDefaults defaults {defaultsPath()};
    ReaderContentsState state {defaults};
    std::unique_ptr<ReaderContents> contents = std::make_unique<ReaderContents>(state, false);
};

TEST_F(ReaderContentsTest, SearchFieldFromTwelveHeadings)
{
    show(headings(11));
    EXPECT_FALSE(searchField().isVisibleTo(contents.get())) << "11 headings show no search field";
    show(headings(12));
    EXPECT_TRUE(searchField().isVisibleTo(contents.get())) << "12 headings show one";
}

TEST_F(ReaderContentsTest, DepthsCountFromTheSmallestLevel)
{
    struct Case
    {
        const char *name;
        QList<int> levels;
        QList<int> depths;
    };
    // A depth is the level minus the smallest level in the list, cut off at 2. For levels 2, 3, 4,
    // 5 the differences are 0, 1, 2, 3 and the last becomes 2; for 4, 3, 5 the base is 3 although
    // it comes second.
    const Case cases[] = {
        {"from level 2", {2, 3, 4, 5}, {0, 1, 2, 2}},
        {"from level 3", {3, 4, 5, 6}, {0, 1, 2, 2}},
        {"the smallest level comes later", {4, 3, 5}, {1, 0, 2}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        QList<Heading> list;
        for (int level : test.levels)
            list.append({u"l%1"_s.arg(list.size()), u"Level %1"_s.arg(level), level, true});
        show(list);
        QList<int> depths;
        QList<int> insets;
        for (ReaderContentsRow *row : rows()) {
            depths.append(row->depth());
            insets.append(ReaderContents::leftInset(row->depth()));
        }
        EXPECT_EQ(depths, test.depths);
        // Only the first case starts at level 2, so the insets are checked once: 8 plus 9 for each
        // step of depth.
        if (test.levels.first() == 2) {
            EXPECT_EQ(insets, (QList<int> {8, 17, 26, 26}));
        }
    }
    // A list without headings still has a base level to count from.
    EXPECT_EQ(ReaderContents::baseLevel({}), 2);
}

TEST_F(ReaderContentsTest, FilterKeepsTheChaptersRowAndTheIndentation)
{
    // Thirteen headings in the end, enough for the search field to appear. The search term matches
    // two of them by title, one in capitals.
    QList<Heading> list = headings(10, 3);
    list.prepend({u"top"_s, u"Overview"_s, 2, true});
    list.append({u"intro"_s, u"Introduction"_s, 3, true});
    list.append({u"loud"_s, u"An INTRO in capitals"_s, 4, true});
    show(list, true);
    ASSERT_TRUE(searchField().isVisibleTo(contents.get()));
    QTest::keyClicks(&searchField(), u"intro"_s);
    QCoreApplication::processEvents();

    EXPECT_EQ(contents->query(), u"intro"_s);
    EXPECT_EQ(rowIds(), (QStringList {ReaderContents::chaptersId, u"intro"_s, u"loud"_s}));
    // The base level is still 2 (from "Overview", filtered out): depths stay 1 and 2.
    ASSERT_NE(row(u"intro"_s), nullptr);
    // Levels 3 and 4 over base 2. A base taken from the filtered rows would be 3 and give 0 and 1
    // instead.
    EXPECT_EQ(row(u"intro"_s)->depth(), 1);
    EXPECT_EQ(row(u"loud"_s)->depth(), 2);
    EXPECT_EQ(row(ReaderContents::chaptersId)->objectName(), u"articleHeading-offline-chapters"_s);

    // Another article clears the search.
    show(headings(12));
    EXPECT_TRUE(contents->query().isEmpty());
    EXPECT_EQ(rows().size(), 12);
}

TEST_F(ReaderContentsTest, ChoosingARowJumpsAndClosesTheListUnlessPinned)
{
    QStringList jumps;
    contents->onJump = [&](const QString &id) { jumps.append(id); };
    show(headings(3));

    ASSERT_FALSE(state.isPinned());
    // The jump is reported first to onJump with the heading's id; the unpinned state is closed by
    // the same click.
    QTest::mouseClick(row(u"h2"_s), Qt::LeftButton);
    EXPECT_EQ(jumps, QStringList {u"h2"_s});
    EXPECT_FALSE(state.isOpen()) << "an unpinned list closes after a jump";

    // The first jump closed the list, so it is opened again before the pin is set.
    state.openForArticle();
    QTest::mouseClick(&pinButton(), Qt::LeftButton);
    ASSERT_TRUE(state.isPinned());
    QTest::mouseClick(row(u"h3"_s), Qt::LeftButton);
    EXPECT_EQ(jumps, (QStringList {u"h2"_s, u"h3"_s}));
    EXPECT_TRUE(state.isOpen()) << "a pinned list stays open";
}

TEST_F(ReaderContentsTest, SelectedRowIsMarked)
{
    show(headings(3), false, u"h2"_s);
    EXPECT_TRUE(row(u"h2"_s)->isSelected());
    EXPECT_TRUE(row(u"h2"_s)->isChecked());
    EXPECT_FALSE(row(u"h1"_s)->isSelected());
    // A click jumps; what is marked current, to the eye and to assistive tools, stays the
    // article's to say.
    state.togglePin();
    // Pinned, so that the first click does not close the list before the second.
    ASSERT_TRUE(state.isPinned());
    // The current row comes first, because a click on an ordinary checkable button would uncheck
    // it; then another row, which such a click would check.
    for (const QString &id : {u"h2"_s, u"h1"_s}) {
        QTest::mouseClick(row(id), Qt::LeftButton);
        EXPECT_TRUE(row(u"h2"_s)->isChecked()) << id.toStdString();
        EXPECT_FALSE(row(u"h1"_s)->isChecked()) << id.toStdString();
    }
}

TEST_F(ReaderContentsTest, HideButtonCallsClose)
{
    int closes = 0;
    // Hiding is reported through this callback, and one click must call it exactly once.
    contents->onClose = [&] { ++closes; };
    show(headings(2));
    QTest::mouseClick(contents->findChild<QToolButton *>(u"hideArticleContents"_s), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST_F(ReaderContentsTest, PinButtonShowsAndStoresThePin)
{
    show(headings(2));
    // The name tells what the next click will do, so it changes together with the pin.
    EXPECT_EQ(pinButton().accessibleName(), u"Keep contents open"_s);
    QTest::mouseClick(&pinButton(), Qt::LeftButton);
    EXPECT_EQ(pinButton().accessibleName(), u"Stop keeping contents open"_s);
    // Read from the file through a second store while the first is still alive: the click itself
    // must have written the pin.
    EXPECT_TRUE(reopenDefaults()->value(ReaderContentsState::pinnedKey).toBool());
}

TEST_F(ReaderContentsTest, PinSurvivesARestartAndCloseUnpins)
{
    EXPECT_FALSE(state.isPinned()) << "unpinned when nothing is stored";
    state.togglePin();
    {
        // The store is declared before the state that refers to it, so it is destroyed after it.
        // Both are gone before the original state writes again below.
        auto stored = reopenDefaults();
        ReaderContentsState restarted(*stored);
        EXPECT_TRUE(restarted.isPinned());
        EXPECT_TRUE(restarted.isOpen()) << "open on every creation";
    }

    state.close();
    EXPECT_FALSE(state.isOpen());
    EXPECT_FALSE(state.isPinned());
    auto stored = reopenDefaults();
    // A missing key would also read as false, so its presence is checked first: closing writes
    // false and does not remove the entry.
    ASSERT_TRUE(stored->contains(ReaderContentsState::pinnedKey));
    EXPECT_FALSE(stored->value(ReaderContentsState::pinnedKey).toBool()) << "closing stores the unpinned state";

    state.openForArticle();
    EXPECT_TRUE(state.isOpen()) << "the next article opens a closed list";
}

} // namespace
