#pragma once

// The landing view over the model fixture with fake search sources that record what
// they were asked, answer what a test sets, fail on request and can be held back.

#include "audio/AudioFixture.h"
#include "home/explore/LandingSearchSources.h"
#include "home/landing/DesktopLandingView.h"
#include "model/ReaderModelFixture.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Appearance.h"
#include "platform/ui/ReduceMotion.h"

#include <QFuture>
#include <QMutex>
#include <QPromise>
#include <QTest>
#include <QThread>
#include <memory>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

namespace nvl::landingtest {

using namespace Qt::StringLiterals;

inline SkillSearchHit skillHit(const QString &url, const QString &title)
{
    SkillSearchHit hit;
    hit.link.url = Url(url);
    hit.link.language = Language::en;
    hit.title = title;
    hit.excerpt = u"An excerpt of "_s + title + u" that says what the skill is for."_s;
    return hit;
}

// A gate that holds an answer back until the test opens it.
class Gate
{
public:
    Gate() { m_promise.start(); }
    QFuture<void> future() { return m_promise.future(); }
    void open()
    {
        if (!m_open) {
            m_open = true;
            m_promise.finish();
        }
    }

private:
    QPromise<void> m_promise;
    bool m_open = false;
};

struct FakeSources
{
    struct LibraryCall
    {
        Language language;
        Shelf shelf;
        QString query;
        QThread *thread;
    };
    struct SkillCall
    {
        QString query;
        Language language;
    };

    QList<SkillSearchHit> offlineHits;
    QList<SkillSearchHit> publishedHits;
    QList<Entry> libraryHits;
    bool publishedFails = false;
    bool libraryFails = false;
    // When set, the offline or the published search answers only once its gate is open.
    // A search takes the gate and the hits set when it is asked.
    std::shared_ptr<Gate> offlineGate;
    std::shared_ptr<Gate> publishedGate;
    // How many answers each skill search has given, counted as they leave the source.
    int offlineAnswers = 0;
    int publishedAnswers = 0;

    QList<SkillCall> offlineCalls;
    QList<SkillCall> publishedCalls;
    QMutex libraryMutex;
    QList<LibraryCall> libraryCalls;

    QList<LibraryCall> libraryCallsSoFar()
    {
        QMutexLocker lock(&libraryMutex);
        return libraryCalls;
    }

    // The asking side resumes as the answer leaves, before the count can be read.
    static QCoro::Task<QList<SkillSearchHit>> answer(
        QList<SkillSearchHit> hits, std::shared_ptr<Gate> gate, bool fail, int &answers)
    {
        if (gate) {
            QFuture<void> opened = gate->future();
            co_await opened;
        }
        ++answers;
        if (fail)
            throw std::runtime_error("the skill search failed");
        co_return hits;
    }

    // The sources read this object, which must outlive every search.
    LandingSearchSources sources()
    {
        LandingSearchSources sources;
        sources.offlineSkills = [this](QString query, Language language) {
            offlineCalls.append({query, language});
            return answer(offlineHits, offlineGate, false, offlineAnswers);
        };
        sources.library
            = [this](const LibraryDatabase &, Language language, Shelf shelf, const QString &query, std::stop_token) {
                  {
                      QMutexLocker lock(&libraryMutex);
                      libraryCalls.append({language, shelf, query, QThread::currentThread()});
                  }
                  if (libraryFails)
                      throw std::runtime_error("the library query failed");
                  return libraryHits;
              };
        sources.publishedSkills = [this](QString query, Language language) {
            publishedCalls.append({query, language});
            return answer(publishedHits, publishedGate, publishedFails, publishedAnswers);
        };
        return sources;
    }
};

class LandingSearchTest : public modeltest::ReaderModelTest
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(true);
        narration.start();
        writeState(englishState());
        start();
        defaults = std::make_unique<UserDefaults>(m_dir.filePath(u"defaults.json"_s));
        appearance = std::make_unique<Appearance>(*defaults);
        appearance->setSetting(AppearanceSetting::light);
    }
    void TearDown() override
    {
        view.reset();
        settleWorkers();
        ReduceMotion::setOverride(std::nullopt);
        modeltest::ReaderModelTest::TearDown();
    }

    // A shown landing view; with `fake` its search asks the fake sources.
    DesktopLandingView &makeView(const QString &section, bool fake = true, QSize size = {900, 760})
    {
        view = std::make_unique<DesktopLandingView>(
            *m_model, section, [](const Entry &) {}, [this](Shelf shelf) { openedShelves.append(shelf); },
            [this](const QString &feature) { openedFeatures.append(feature); }, *appearance, *narration.audio, m_clock);
        if (fake)
            view->setSearchSources(sources.sources());
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return *view;
    }

    void type(const QString &text)
    {
        view->changeState([&text](LandingViewState &state) { state.search = text; });
    }

    // Lets the wait run out and the sources answer.
    void finishSearch()
    {
        m_clock.advance(DesktopLandingView::searchDelay);
        waitUntil([this] { return !view->state().searching; });
        ASSERT_FALSE(view->state().searching) << "the search did not end";
    }

    FakeSources sources;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<Appearance> appearance;
    // The audio service the view narrates through; it outlives the view.
    nvl::testing::AudioFixture narration;
    std::unique_ptr<DesktopLandingView> view;
    QList<Shelf> openedShelves;
    QStringList openedFeatures;
};

} // namespace nvl::landingtest
