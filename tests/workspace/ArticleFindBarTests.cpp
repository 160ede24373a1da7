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

} // namespace
