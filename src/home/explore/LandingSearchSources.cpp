#include "home/explore/LandingSearchSources.h"

#include "library/LibraryDatabase.h"
#include "model/ReaderModel.h"
#include "skills/OfflineSkillStore.h"
#include "skills/SkillSearchClient.h"

namespace nvl {

LandingSearchSources LandingSearchSources::of(const ReaderModel &model)
{
    // The services live as long as the model, which outlives the landing view.
    OfflineSkillStore *store = &model.offlineSkills();
    SkillSearchClient *client = &model.skillSearch();
    LandingSearchSources sources;
    sources.offlineSkills = [store](QString query, Language language) { return store->search(query, language); };
    sources.library = [](const LibraryDatabase &database, Language language, Shelf shelf, const QString &query,
                          std::stop_token stop) { return database.browse(language, shelf, query, std::nullopt, true, stop); };
    sources.publishedSkills
        = [client](QString query, Language language) { return client->search(query, language); };
    return sources;
}

} // namespace nvl
