/*
 * Checks the values that carry a find step and a heading jump to the page. Built without an id,
 * each makes a fresh one, and the id takes part in comparison, so asking twice for the same thing
 * gives two different values. An id passed in is kept.
 */
#include "model/find/ArticleFindRequest.h"
#include "model/find/HeadingJump.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Action = ArticleFindRequest::Action;

// Two requests for one query and action are two values, so the page carries out both.
TEST(ArticleFindRequest, EveryRequestHasItsOwnId)
{
    const ArticleFindRequest first(u"reading"_s, Action::next);
    const ArticleFindRequest second(u"reading"_s, Action::next);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);

    const QUuid known = QUuid::createUuid();
    const ArticleFindRequest readBack(u"reading"_s, Action::previous, known);
    EXPECT_EQ(readBack.id, known) << "a request read back keeps its id";
    EXPECT_EQ(readBack.query, u"reading"_s);
    EXPECT_EQ(readBack.action, Action::previous);
}

// The values 3 and -1 lie just past both ends of the range and give no action rather than a
// default one.
TEST(ArticleFindRequest, ActionsTravelAsZeroOneAndTwo)
{
    const struct
    {
        int value;
        std::optional<Action> action;
    } cases[] = {
        {0, Action::first},
        {1, Action::next},
        {2, Action::previous},
        {3, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto &testCase : cases) {
        SCOPED_TRACE(testCase.value);
        EXPECT_EQ(ArticleFindRequest::actionFromRaw(testCase.value), testCase.action);
        // Rows without an action have nothing to convert back, and dereferencing their empty
        // optional would be undefined.
        if (testCase.action) {
            EXPECT_EQ(ArticleFindRequest::raw(*testCase.action), testCase.value);
        }
    }
}

// Two jumps to one heading are two values, so the page carries out both.
TEST(HeadingJump, TwoJumpsToOneHeadingDiffer)
{
    const HeadingJump first(u"section-2"_s);
    const HeadingJump second(u"section-2"_s);
    EXPECT_EQ(first.heading, u"section-2"_s);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);

    const QUuid known = QUuid::createUuid();
    EXPECT_EQ(HeadingJump(u"section-2"_s, known).id, known);
}

} // namespace
} // namespace nvl
