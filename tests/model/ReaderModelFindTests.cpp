/*
 * Drives the model's find-in-article state through its public calls and reads it back from
 * bodyFind(). Setting a query in the open bar makes a request with a fresh id; the test then plays
 * the page and hands in a result that names this id. The tests pin how a query is cut and trimmed,
 * which answers are accepted and when the bar refuses to open or step. They all begin with
 * startReading(), because the bar opens only over an article.
 */
#include "model/ReaderModelFixture.h"

namespace nvl::modeltest {

namespace {

using Action = ArticleFindRequest::Action;

class ReaderModelFindTest : public ReaderModelTest
{
protected:
    // The model with an English article open.
    ReaderModel &startReading()
    {
        ReadingState state = englishState();
        // The recent key is what the model resumes from, so the state must be written before
        // start(), which loads it and waits until the entry has arrived.
        state.recent = {key(Language::en, fixtureBlog)};
        writeState(state);
        ReaderModel &model = start();
        // ASSERT_TRUE cannot stand here, because it returns without a value and this method
        // returns a reference.
        EXPECT_TRUE(model.article());
        return model;
    }
};

QString repeated(const QString &piece, int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += piece;
    return text;
}

// The limit counts characters as a reader sees them, not UTF-16 units. The emoji sequence takes 8
// units, so 160 of them make 1280 units, and a cut at 160 units would keep only 20.
TEST_F(ReaderModelFindTest, TheQueryIsCutAt160UserPerceivedCharacters)
{
    struct Case
    {
        const char *name;
        QString piece; // one user-perceived character
    };
    const Case cases[] = {
        {"ASCII", u"a"_s},
        {"letter with a combining accent", u"e\u0301"_s},
        {"emoji sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s},
        {"Hangul jamo", u"\u1100\u1161\u11A8"_s},
        {"Thai consonant with two tone marks", u"\u0E01\u0E48\u0E49"_s},
        {"Latin letter with SARA AM", u"a\u0E33"_s},
    };
    ReaderModel &model = startReading();
    model.openBodyFind();
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        model.setBodyFindQuery(repeated(item.piece, 200));
        EXPECT_EQ(model.bodyFind().query, repeated(item.piece, 160));
        ASSERT_TRUE(model.bodyFind().request);
        EXPECT_EQ(model.bodyFind().request->query, repeated(item.piece, 160));

        model.setBodyFindQuery(repeated(item.piece, 3));
        EXPECT_EQ(model.bodyFind().query, repeated(item.piece, 3)) << "a short text stays whole";
    }
}

TEST_F(ReaderModelFindTest, TheQueryIsCutWhereTheSearchCutsItsQuery)
{
    // The search's segmentation keeps a consonant with its tone marks and a SARA AM with
    // the letter before it; the line-breaking cells of Thai split both.
    struct Case
    {
        const char *name;
        QString tail; // after 158 single characters
        QString kept; // of the tail, within 160 characters
    };
    // The first tail holds three characters: a consonant with vowel and tone mark, a consonant
    // with two tone marks, and U+0E32. With the head that makes 161, so the last one is dropped.
    // In the second tail x is the 159th character, a with SARA AM the 160th and b the 161st.
    const Case cases[] = {
        {"two Thai clusters", u"\u0E01\u0E35\u0E48\u0E01\u0E48\u0E49\u0E32"_s,
            u"\u0E01\u0E35\u0E48\u0E01\u0E48\u0E49"_s},
        {"SARA AM after a Latin letter", u"xa\u0E33b"_s, u"xa\u0E33"_s},
    };
    ReaderModel &model = startReading();
    model.openBodyFind();
    const QString head = repeated(u"k"_s, 158);
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        const QString kept = head + item.kept;
        model.setBodyFindQuery(head + item.tail);
        EXPECT_EQ(model.bodyFind().query, kept);
        ASSERT_TRUE(model.bodyFind().request);
        EXPECT_EQ(model.bodyFind().request->query, kept);
    }
}

TEST_F(ReaderModelFindTest, FindStartsClosedAndClosingEmptiesIt)
{
    ReaderModel &model = startReading();
    const auto expectInitial = [&](const char *when) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(model.bodyFind().isOpen);
        EXPECT_EQ(model.bodyFind().query, QString());
        EXPECT_EQ(model.bodyFind().request, std::nullopt);
        EXPECT_EQ(model.bodyFind().result, std::nullopt);
    };
    expectInitial("at start");

    model.openBodyFind(u"Beta"_s);
    ASSERT_TRUE(model.bodyFind().request);
    // A result has to be in place before the bar closes, otherwise the last check could not show
    // that closing clears it.
    model.receiveBodyFindResult({model.bodyFind().request->id, 2, 1});
    ASSERT_TRUE(model.bodyFind().result);
    model.closeBodyFind();
    expectInitial("after closing");
}

TEST_F(ReaderModelFindTest, RequestsCarryTheTrimmedQuery)
{
    ReaderModel &model = startReading();
    model.openBodyFind();
    model.setBodyFindQuery(u"  two   words \n"_s);
    EXPECT_EQ(model.bodyFind().query, u"  two   words \n"_s) << "the field keeps what was typed";
    ASSERT_TRUE(model.bodyFind().request);
    EXPECT_EQ(model.bodyFind().request->query, u"two   words"_s) << "inner spaces stay for the page to fold";
    EXPECT_EQ(model.bodyFind().request->action, Action::first);

    const QUuid first = model.bodyFind().request->id;
    // The trimmed query is the same as before, yet the id must change: a request is made for each
    // change of the field, not only when the trimmed text differs.
    model.setBodyFindQuery(u"two   words"_s);
    EXPECT_NE(model.bodyFind().request->id, first) << "every change is a new request";

    model.setBodyFindQuery(u" \t "_s);
    EXPECT_EQ(model.bodyFind().request, std::nullopt) << "a blank text withdraws the request";
    EXPECT_TRUE(model.bodyFind().isOpen);
}

TEST_F(ReaderModelFindTest, OnlyTheAnswerToTheCurrentRequestIsKept)
{
    ReaderModel &model = startReading();
    model.openBodyFind(u"Beta"_s);
    const ArticleFindRequest older = *model.bodyFind().request;
    model.setBodyFindQuery(u"Alpha"_s);
    const ArticleFindRequest current = *model.bodyFind().request;

    // Answers are matched by id alone, so the late answer to "Beta" must not appear as the result
    // for "Alpha".
    model.receiveBodyFindResult({older.id, 5, 1});
    EXPECT_EQ(model.bodyFind().result, std::nullopt) << "the answer to a replaced request was kept";
    model.receiveBodyFindResult({current.id, 3, 1});
    EXPECT_EQ(model.bodyFind().result, (ArticleFindResult {current.id, 3, 1}));

    model.advanceBodyFind(true);
    ASSERT_TRUE(model.bodyFind().request);
    EXPECT_EQ(model.bodyFind().request->action, Action::next);
    EXPECT_EQ(model.bodyFind().request->query, u"Alpha"_s);
    EXPECT_EQ(model.bodyFind().result, (ArticleFindResult {current.id, 3, 1})) << "shown until the next answer";
    const QUuid next = model.bodyFind().request->id;
    // The answer to the request before the step comes in once more, ahead of the step's own, and
    // the state must end with the latter.
    model.receiveBodyFindResult({current.id, 3, 1});
    model.receiveBodyFindResult({next, 3, 2});
    EXPECT_EQ(model.bodyFind().result, (ArticleFindResult {next, 3, 2}));

    model.advanceBodyFind(false);
    EXPECT_EQ(model.bodyFind().request->action, Action::previous);
    // A step keeps the shown answer because the query is unchanged; a new query drops it because
    // the answer belongs to the old text.
    model.setBodyFindQuery(u"Gamma"_s);
    EXPECT_EQ(model.bodyFind().result, std::nullopt) << "a new query clears the answer";
}

TEST_F(ReaderModelFindTest, StepsNeedAnOpenBarAndAQuery)
{
    ReaderModel &model = startReading();
    model.advanceBodyFind(true);
    // Comparing with a default BodyFind covers the open flag, query, request and result at once.
    EXPECT_EQ(model.bodyFind(), BodyFind()) << "closed";
    model.openBodyFind();
    model.advanceBodyFind(true);
    EXPECT_EQ(model.bodyFind().request, std::nullopt) << "no query yet";
    model.setBodyFindQuery(u"Beta"_s);
    model.closeBodyFind();
    EXPECT_EQ(model.bodyFind(), BodyFind());
    model.receiveBodyFindResult({QUuid::createUuid(), 1, 1});
    EXPECT_EQ(model.bodyFind(), BodyFind()) << "no request, no answer";
}

TEST_F(ReaderModelFindTest, FindOpensOnlyOverAnArticle)
{
    ReaderModel &model = startReading();
    for (const Shelf shelf : {Shelf::tools, Shelf::services, Shelf::solutions, Shelf::dashboard, Shelf::about}) {
        SCOPED_TRACE(raw(shelf).toStdString());
        model.setShelf(shelf);
        model.openBodyFind(u"Beta"_s);
        EXPECT_EQ(model.bodyFind(), BodyFind()) << "a website page is shown, not the article";
    }
    // Back on a shelf without a website page the bar opens again, although nothing was selected in
    // between.
    model.setShelf(Shelf::saved);
    model.openBodyFind(u"Beta"_s);
    EXPECT_TRUE(model.bodyFind().isOpen);
    EXPECT_EQ(model.bodyFind().query, u"Beta"_s);

    // The bar is still open when the article is dropped, so the check below needs it closed and
    // also not opened again by the call in between.
    model.select(std::nullopt, false);
    model.openBodyFind();
    EXPECT_FALSE(model.bodyFind().isOpen) << "no article to search";
}

} // namespace

} // namespace nvl::modeltest
