#include "workspace/ArticleFindBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

struct FindBarCase
{
    const char *name;
    std::optional<ArticleFindResult> result;
    std::optional<QString> count; // absent: no count label
    bool canStep;
};

class ArticleFindBarTest : public ::testing::Test
{
protected:
    template<typename T> T *child(const QString &name) const { return bar.findChild<T *>(name); }

    BodyFind openFind(const QString &query) const
    {
        BodyFind find;
        find.isOpen = true;
        find.query = query;
        find.request = ArticleFindRequest(query, ArticleFindRequest::Action::first);
        return find;
    }

    Copy copy {Language::en};
    ArticleFindBar bar;
};

TEST_F(ArticleFindBarTest, CountAndStepButtonsFollowTheResult)
{
    const QUuid request = QUuid::createUuid();
    const std::vector<FindBarCase> cases {
        {"no result yet", std::nullopt, std::nullopt, false},
        {"no match", ArticleFindResult {request, 0, 0}, u"No matches"_s, false},
        {"the only match", ArticleFindResult {request, 1, 1}, u"1 / 1"_s, false},
        {"two matches", ArticleFindResult {request, 2, 1}, u"1 / 2"_s, true},
        {"index as reported", ArticleFindResult {request, 5, 0}, u"0 / 5"_s, true},
    };
    bar.show();
    for (const FindBarCase &row : cases) {
        SCOPED_TRACE(row.name);
        BodyFind find = openFind(u"beta"_s);
        find.result = row.result;
        bar.setFind(find, copy, ColorScheme::light);
        auto *count = child<QLabel>(u"articleFindCount"_s);
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->isVisible(), row.count.has_value());
        if (row.count) {
            EXPECT_EQ(count->text(), *row.count);
        }
        EXPECT_EQ(child<QToolButton>(u"articleFindPrevious"_s)->isEnabled(), row.canStep);
        EXPECT_EQ(child<QToolButton>(u"articleFindNext"_s)->isEnabled(), row.canStep);
        EXPECT_TRUE(child<QToolButton>(u"articleFindClose"_s)->isEnabled());
    }
}

TEST_F(ArticleFindBarTest, EditsReturnAndButtonsReachTheirActions)
{
    std::vector<QString> edits;
    std::vector<bool> steps;
    int closes = 0;
    bar.onQueryEdited = [&](const QString &text) { edits.push_back(text); };
    bar.onAdvance = [&](bool forward) { steps.push_back(forward); };
    bar.onClose = [&] { ++closes; };
    BodyFind find = openFind(u"al"_s);
    find.result = ArticleFindResult {find.request->id, 3, 1};
    bar.setFind(find, copy, ColorScheme::light);
    bar.show();
    EXPECT_TRUE(edits.empty()) << "showing the model's query is no edit";

    QLineEdit &field = bar.field();
    EXPECT_EQ(field.objectName(), u"articleFindField"_s);
    EXPECT_EQ(field.text(), u"al"_s);
    EXPECT_EQ(field.placeholderText(), u"Find in Article"_s);
    QTest::keyClicks(&field, u"ph"_s);
    EXPECT_EQ(edits, (std::vector<QString> {u"alp"_s, u"alph"_s})) << "every edit is passed on";

    QTest::keyClick(&field, Qt::Key_Return);
    QTest::mouseClick(child<QToolButton>(u"articleFindPrevious"_s), Qt::LeftButton);
    QTest::mouseClick(child<QToolButton>(u"articleFindNext"_s), Qt::LeftButton);
    EXPECT_EQ(steps, (std::vector<bool> {true, false, true})) << "Return finds the next match";
    QTest::mouseClick(child<QToolButton>(u"articleFindClose"_s), Qt::LeftButton);
    EXPECT_EQ(closes, 1);

    EXPECT_EQ(child<QToolButton>(u"articleFindPrevious"_s)->toolTip(), u"Find Previous"_s);
    EXPECT_EQ(child<QToolButton>(u"articleFindNext"_s)->accessibleName(), u"Find Next"_s);
    EXPECT_EQ(child<QToolButton>(u"articleFindClose"_s)->accessibleName(), u"Close Find"_s);
}

// The field keeps what the model keeps: 160 user-perceived characters, however many
// UTF-16 units they take, and never half a character.
struct LimitCase
{
    const char *name;
    QString before;
    QString pasted;
    int cursor; // where the paste goes in `before`
    QString shown;
};

QString repeated(const QString &text, int count)
{
    QString result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

TEST_F(ArticleFindBarTest, TheFieldCutsPastesBetweenUserPerceivedCharacters)
{
    const QString thai = u"ที่"_s; // three units, one character
    const QString thumb = u"\U0001F44D\U0001F3FD"_s; // four units, one character
    const QString flag = u"\U0001F1F9\U0001F1ED"_s; // a regional-indicator pair
    const QString accented = u"e\u0301"_s; // e and a combining acute
    const std::vector<LimitCase> cases {
        {"Thai up to the limit", QString(), repeated(thai, 200), 0, repeated(thai, 160)},
        {"emoji up to the limit", QString(), repeated(thumb, 161), 0, repeated(thumb, 160)},
        {"flags stay whole", QString(), repeated(flag, 170), 0, repeated(flag, 160)},
        {"the last free place takes a whole cluster", repeated(u"a"_s, 159), accented + u"x"_s, 159,
            repeated(u"a"_s, 159) + accented},
        {"in the middle of a nearly full field", u"ab"_s + repeated(u"c"_s, 157), repeated(thai, 3), 1,
            u"a"_s + thai + u"b"_s + repeated(u"c"_s, 157)},
        {"a full field takes nothing", repeated(thai, 160), u"z"_s, 6, repeated(thai, 160)},
        {"a short query stands", u"ab"_s, thumb, 2, u"ab"_s + thumb},
    };
    std::vector<QString> edits;
    bar.onQueryEdited = [&](const QString &text) { edits.push_back(text); };
    bar.show();
    QLineEdit &field = bar.field();
    for (const LimitCase &row : cases) {
        SCOPED_TRACE(row.name);
        bar.setFind(openFind(row.before), copy, ColorScheme::light);
        ASSERT_EQ(field.text(), row.before);
        edits.clear();
        field.setCursorPosition(row.cursor);
        field.insert(row.pasted);
        EXPECT_EQ(field.text(), row.shown) << field.text().size() << " units shown";
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits.back(), row.shown) << "the model is told what the field shows";
    }

    // Typing into a full field changes nothing and leaves the cursor where it was.
    bar.setFind(openFind(repeated(thumb, 160)), copy, ColorScheme::light);
    field.setCursorPosition(8);
    QTest::keyClicks(&field, u"q"_s);
    EXPECT_EQ(field.text(), repeated(thumb, 160));
    EXPECT_EQ(field.cursorPosition(), 8);
}

TEST(ArticleFindBarLimit, EditsWithinTheLimitStandAsTheyAre)
{
    EXPECT_EQ(ArticleFindBar::limitEdit(u"ab"_s, u"abc"_s, 3), (ArticleFindBar::LimitedEdit {u"abc"_s, -1}));
    EXPECT_EQ(ArticleFindBar::limitEdit(u"abc"_s, u"abcd"_s, 3), (ArticleFindBar::LimitedEdit {u"abc"_s, 3}));
    EXPECT_EQ(ArticleFindBar::limitEdit(u"ac"_s, u"abxc"_s, 3), (ArticleFindBar::LimitedEdit {u"abc"_s, 2}));
    // A text that was already too long (set from elsewhere) is cut at its end.
    EXPECT_EQ(ArticleFindBar::limitEdit(u"abcd"_s, u"abcde"_s, 3).text, u"abc"_s);
}

} // namespace
