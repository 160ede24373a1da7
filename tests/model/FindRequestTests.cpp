#include "model/find/ArticleFindRequest.h"
#include "model/find/ArticleFindResult.h"
#include "model/find/BodyFind.h"
#include "model/find/HeadingJump.h"
#include "platform/QtPrinting.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using Action = ArticleFindRequest::Action;

TEST(ArticleFindRequest, EveryRequestHasItsOwnId)
{
    const ArticleFindRequest first(u"reading"_s, Action::next);
    const ArticleFindRequest second(u"reading"_s, Action::next);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, first);
    EXPECT_EQ(first, ArticleFindRequest(first.query, first.action, first.id));
}

TEST(ArticleFindRequest, EqualityCoversEveryField)
{
    const QUuid id = QUuid::createUuid();
    const ArticleFindRequest request(u"a"_s, Action::first, id);
    EXPECT_NE(request, ArticleFindRequest(u"b"_s, Action::first, id));
    EXPECT_NE(request, ArticleFindRequest(u"a"_s, Action::previous, id));
    EXPECT_NE(request, ArticleFindRequest(u"a"_s, Action::first, QUuid::createUuid()));
}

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
        if (testCase.action) {
            EXPECT_EQ(ArticleFindRequest::raw(*testCase.action), testCase.value);
        }
    }
}

TEST(ArticleFindResult, EqualityCoversEveryField)
{
    const QUuid id = QUuid::createUuid();
    const ArticleFindResult result {id, 4, 2};
    EXPECT_EQ(result, (ArticleFindResult {id, 4, 2}));
    EXPECT_NE(result, (ArticleFindResult {QUuid::createUuid(), 4, 2}));
    EXPECT_NE(result, (ArticleFindResult {id, 5, 2}));
    EXPECT_NE(result, (ArticleFindResult {id, 4, 0}));
}

TEST(HeadingJump, TwoJumpsToOneHeadingDiffer)
{
    const HeadingJump first(u"section-2"_s);
    const HeadingJump second(u"section-2"_s);
    EXPECT_EQ(first.heading, u"section-2"_s);
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first, second);
    EXPECT_EQ(first, HeadingJump(u"section-2"_s, first.id));
    EXPECT_NE(first, HeadingJump(u"section-3"_s, first.id));
}

TEST(BodyFind, StartsClosedAndEmpty)
{
    const BodyFind find;
    EXPECT_FALSE(find.isOpen);
    EXPECT_TRUE(find.query.isEmpty());
    EXPECT_FALSE(find.request.has_value());
    EXPECT_FALSE(find.result.has_value());

    BodyFind asked = find;
    asked.request = ArticleFindRequest(u"x"_s, Action::first);
    EXPECT_NE(asked, find);
    BodyFind answered = asked;
    answered.result = ArticleFindResult {asked.request->id, 0, 0};
    EXPECT_NE(answered, asked);
}

} // namespace
} // namespace nvl
