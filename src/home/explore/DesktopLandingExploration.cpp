// The explore section of the landing view: the page, its skill rows and the empty state.
#include "audio/DesktopMusicCatalog.h"
#include "home/explore/ExplorePage.h"
#include "home/explore/ExploreSkillRow.h"
#include "home/landing/DesktopLandingView.h"
#include "model/ReaderModel.h"

#include <QAbstractButton>

namespace nvl {

QWidget *DesktopLandingView::exploration()
{
    // The music link shows only when the bundled catalogue has something to play.
    const bool hasMusic = !DesktopMusicCatalog::bundled().playableTracks().isEmpty();
    return new ExplorePage(*this, m_clock, hasMusic, m_column);
}

QAbstractButton *DesktopLandingView::skillSearchRow(const SkillSearchHit &hit)
{
    auto *row = new ExploreSkillRow(hit);
    connect(row, &QAbstractButton::clicked, this, [this, hit] {
        changeState([](LandingViewState &state) { state.searchFocused = false; });
        m_model.openLinkedWeb(hit.websiteURL());
    });
    return row;
}

} // namespace nvl
