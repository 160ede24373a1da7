#include "library/GraphemeClusters.h"
#include "model/ReaderModel.h"

namespace nvl {

void ReaderModel::openBodyFind(const std::optional<QString> &term)
{
    // Website pages are not articles of the reader.
    if (!m_article || isSitePageShelf(m_selectedShelf))
        return;
    BodyFind find = m_bodyFind;
    find.isOpen = true;
    assign(Field::bodyFind, m_bodyFind, std::move(find));
    if (term)
        setBodyFindQuery(*term);
}

void ReaderModel::setBodyFindQuery(const QString &text)
{
    BodyFind find = m_bodyFind;
    // Cut where the search cuts its query: never inside an accented letter, an emoji
    // sequence, a Hangul syllable or a Thai cluster.
    find.query = text.first(GraphemeClusters::afterCharacters(text, findQueryLimit));
    find.result.reset();
    // Inner runs of spaces stay: the page folds them itself.
    const QString trimmed = find.query.trimmed();
    if (trimmed.isEmpty())
        find.request.reset();
    else
        find.request = ArticleFindRequest(trimmed, ArticleFindRequest::Action::first);
    assign(Field::bodyFind, m_bodyFind, std::move(find));
}

void ReaderModel::advanceBodyFind(bool forward)
{
    if (!m_bodyFind.isOpen || !m_bodyFind.request)
        return;
    // The current answer stays shown until the page answers the new request.
    ArticleFindRequest request(
        m_bodyFind.request->query, forward ? ArticleFindRequest::Action::next : ArticleFindRequest::Action::previous);
    BodyFind find = m_bodyFind;
    find.request = std::move(request);
    assign(Field::bodyFind, m_bodyFind, std::move(find));
}

void ReaderModel::receiveBodyFindResult(const ArticleFindResult &result)
{
    // An answer to a replaced request would describe another query or step.
    if (!m_bodyFind.request || m_bodyFind.request->id != result.requestID)
        return;
    BodyFind find = m_bodyFind;
    find.result = result;
    assign(Field::bodyFind, m_bodyFind, std::move(find));
}

void ReaderModel::closeBodyFind()
{
    assign(Field::bodyFind, m_bodyFind, BodyFind());
}

} // namespace nvl
