// Find in article on a page of about 100,000 characters of text: the reader's find, from
// the request handed to ArticleWidget::setArticleView to the answer at the view's find
// callback (the reader's script run in the page: matches computed and marked, the
// current one scrolled into place), against the web engine's own QWebEnginePage::findText
// on the same page, from the call to its final result. Both sides find the same number
// of matches; every run checks that before it times anything.
//
// "First" alternates between two words, so that each timed find is a new query that
// replaces the previous one on both sides; "next" steps through the matches of one word,
// one step every stepInterval at most, as fast as a reader steps holding the key down.
// Without that pause each step waited on the page's frames of the steps before it: every
// step scrolls, the window composites each new frame of the page on the main thread (a
// copy of the whole window image and a software composite, about 10 to 15 ms on a busy
// machine), and a step taken at once queued behind them (median 1.4 ms, but a tail of 30
// to 110 ms, a mean of 17.5 ms), while one step every 33 ms or slower answers in about
// 2 ms.
// Runs in the nvl_web_bench program (see ArticleOpenBench.cpp for how); these benchmarks
// alone with --benchmark_filter=Find --benchmark_repetitions=5.

#include "PeerRatio.h"
#include "model/Copy.h"
#include "reader/ArticleView.h"
#include "reader/ArticleViewCoordinator.h"
#include "reader/ArticleWidget.h"
#include "reader/ReaderDocument.h"
#include "web/SpinUntil.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>
#include <array>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

using nvl::bench::spinUntil;

namespace {

constexpr int width = 1320;
constexpr int height = 900;
constexpr qsizetype articleCharacters = 100000;
// The two words every "first" run alternates between; "next" steps through the first.
const std::array<QString, 2> words {u"lantern"_s, u"harbour"_s};
// The keyboard's auto-repeat: about 30 steps a second.
constexpr int stepInterval = 33;

// Lets the loop turn for stepInterval with the clock stopped: what the previous step
// queued (the page's new frame and its composite in the window) is done before the next.
void pauseBetweenSteps(benchmark::State &state)
{
    state.PauseTiming();
    QEventLoop loop;
    QTimer::singleShot(stepInterval, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    state.ResumeTiming();
}

// English prose with links and emphasis, a heading every ten paragraphs, and each of the
// two words in every third paragraph, until the text holds `characters` characters.
QString findArticleBody(qsizetype characters)
{
    const std::array<QString, 6> sentences {
        u"Rain moved across the valley while the kettle warmed on the stove. "_s,
        u"Nobody hurried to finish the chapter before the light went grey over the roofs. "_s,
        u"A reader who keeps a notebook beside the page writes down <em>one question</em> per section. "_s,
        u"Most questions answer themselves after a day, and the ones that remain are the reason to read on. "_s,
        u"The path to the <a href=\"https://reading.example/mill\">old mill</a> runs along the river. "_s,
        u"Evenings were long, and the talk went from the weather to the price of bread. "_s,
    };
    QString body;
    qsizetype text = 0;
    for (int paragraph = 0; text < characters; ++paragraph) {
        if (paragraph % 10 == 0) {
            const QString heading = u"Part "_s + QString::number(paragraph / 10 + 1);
            body += u"<h2 id=\"part-"_s + QString::number(paragraph / 10 + 1) + u"\">"_s + heading + u"</h2>\n"_s;
            text += heading.size();
        }
        QString line;
        for (int sentence = 0; sentence < 5; ++sentence)
            line += sentences.at((paragraph + sentence) % sentences.size());
        if (paragraph % 3 == 1)
            line += u"A lantern hung by the door. "_s;
        if (paragraph % 3 == 2)
            line += u"The boats came back to the harbour at dusk. "_s;
        body += u"<p>"_s + line + u"</p>\n"_s;
        for (const QString &tag : {u"<em>"_s, u"</em>"_s, u"<a href=\"https://reading.example/mill\">"_s, u"</a>"_s})
            line.remove(tag);
        text += line.size();
    }
    return body;
}

// One reader view showing the find article, with the answers of its find callback.
// Made by each benchmark run and gone at its end, while the application still exists.
class FindPage
{
public:
    FindPage()
        : m_window(std::make_unique<QWidget>())
    {
        m_document.entry.key = nvl::RecordKey {nvl::Language::en, u"/journal/find-bench/"_s};
        m_document.entry.shelf = nvl::Shelf::journal;
        m_document.entry.title = u"Notes from a river town"_s;
        m_document.article.body = findArticleBody(articleCharacters);
        m_document.copy = nvl::Copy(nvl::Language::en);
        m_widget = new nvl::ArticleWidget(m_window.get());
        m_widget->resize(width, height);
        m_window->resize(width, height);
        m_window->show();
    }

    // The page loaded and ready; false when it never was.
    bool open()
    {
        m_widget->setArticleView(values(std::nullopt));
        return spinUntil([&] { return m_widget->coordinator().loaded(); });
    }

    // The reader's find: the request in, its answer out (none when none came).
    std::optional<nvl::ArticleFindResult> find(const QString &query, nvl::ArticleFindRequest::Action action)
    {
        const nvl::ArticleFindRequest request(query, action);
        m_answer.reset();
        m_widget->setArticleView(values(request));
        if (!spinUntil([&] { return m_answer && m_answer->requestID == request.id; }))
            return std::nullopt;
        return m_answer;
    }

    // The web engine's find on the same page: a new text starts a new search, the same
    // text moves to the next match. Its final result (none when none came).
    std::optional<QWebEngineFindTextResult> findText(const QString &text)
    {
        std::optional<QWebEngineFindTextResult> result;
        page().findText(text, {}, [&result](const QWebEngineFindTextResult &found) { result = found; });
        if (!spinUntil([&] { return result.has_value(); }))
            return std::nullopt;
        return result;
    }

    // Withdraws the reader's request (its marks go) and ends the engine's search, then
    // waits until the page has done both.
    bool clear()
    {
        m_widget->setArticleView(values(std::nullopt));
        page().findText(QString());
        std::optional<QVariant> done;
        // Scripts of one page run in order: this one answers after the clearing find.
        page().runJavaScript(
            u"true"_s, nvl::ArticleViewCoordinator::readingWorldID, [&done](const QVariant &value) { done = value; });
        return spinUntil([&] { return done.has_value(); });
    }

    // The length of the article's text on the page.
    qsizetype textLength()
    {
        std::optional<QVariant> length;
        page().runJavaScript(u"document.querySelector('.prose').textContent.length"_s,
            nvl::ArticleViewCoordinator::readingWorldID, [&length](const QVariant &value) { length = value; });
        spinUntil([&] { return length.has_value(); });
        return length ? length->toLongLong() : 0;
    }

    // Both sides find the same matches for every word, or the run stops with an error.
    bool sidesAgree(benchmark::State &state)
    {
        for (const QString &word : words) {
            const std::optional<nvl::ArticleFindResult> reader = find(word, nvl::ArticleFindRequest::Action::first);
            const std::optional<QWebEngineFindTextResult> engine = findText(word);
            if (!reader || !engine || reader->total == 0 || reader->total != engine->numberOfMatches()) {
                const std::string message = "the two sides disagree on \"" + word.toStdString() + "\": reader "
                    + std::to_string(reader ? reader->total : -1) + ", findText "
                    + std::to_string(engine ? engine->numberOfMatches() : -1);
                state.SkipWithError(message.c_str());
                return false;
            }
            state.counters["matches_" + word.toStdString()] = reader->total;
            if (!clear()) {
                state.SkipWithError("the page never cleared its matches");
                return false;
            }
        }
        state.counters["textCharacters"] = double(textLength());
        return true;
    }

private:
    nvl::ArticleView values(const std::optional<nvl::ArticleFindRequest> &request)
    {
        nvl::ArticleView values;
        values.document = m_document;
        values.size = 18;
        values.findRequest = request;
        values.onFindResult = [this](const nvl::ArticleFindResult &result) { m_answer = result; };
        return values;
    }

    QWebEnginePage &page() const { return *m_widget->webView()->page(); }

    nvl::ReaderDocument m_document;
    std::unique_ptr<QWidget> m_window;
    nvl::ArticleWidget *m_widget = nullptr;
    std::optional<nvl::ArticleFindResult> m_answer;
};

// Opens the page and checks both sides; false (with the error set) when the run cannot go on.
bool prepare(FindPage &page, benchmark::State &state)
{
    if (!page.open()) {
        state.SkipWithError("the find page never became ready");
        return false;
    }
    return page.sidesAgree(state);
}

void BM_ReaderFindFirst(benchmark::State &state)
{
    FindPage page;
    if (!prepare(page, state))
        return;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::optional<nvl::ArticleFindResult> answer
            = page.find(words.at(next++ % words.size()), nvl::ArticleFindRequest::Action::first);
        if (!answer || answer->index != 1) {
            state.SkipWithError("the reader's find gave no first match");
            break;
        }
    }
}

void BM_FindTextFirst(benchmark::State &state)
{
    FindPage page;
    if (!prepare(page, state))
        return;
    std::size_t next = 0;
    for (auto _ : state) {
        const std::optional<QWebEngineFindTextResult> result = page.findText(words.at(next++ % words.size()));
        if (!result || result->activeMatch() < 1) {
            state.SkipWithError("findText gave no first match");
            break;
        }
    }
}

void BM_ReaderFindNext(benchmark::State &state)
{
    FindPage page;
    if (!prepare(page, state) || !page.find(words.front(), nvl::ArticleFindRequest::Action::first)) {
        if (!state.error_occurred())
            state.SkipWithError("the reader's find gave no first match");
        return;
    }
    for (auto _ : state) {
        pauseBetweenSteps(state);
        const std::optional<nvl::ArticleFindResult> answer
            = page.find(words.front(), nvl::ArticleFindRequest::Action::next);
        if (!answer || answer->index == 0) {
            state.SkipWithError("the reader's find gave no next match");
            break;
        }
    }
}

void BM_FindTextNext(benchmark::State &state)
{
    FindPage page;
    if (!prepare(page, state) || !page.findText(words.front())) {
        if (!state.error_occurred())
            state.SkipWithError("findText gave no first match");
        return;
    }
    for (auto _ : state) {
        pauseBetweenSteps(state);
        const std::optional<QWebEngineFindTextResult> result = page.findText(words.front());
        if (!result || result->activeMatch() == 0) {
            state.SkipWithError("findText gave no next match");
            break;
        }
    }
}

BENCHMARK(BM_ReaderFindFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindTextFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ReaderFindNext)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FindTextNext)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

[[maybe_unused]] const bool firstRatio = nvl::bench::registerPeerRatio(
    "BM_ReaderFindFirst/min_time:2.000/real_time", "BM_FindTextFirst/min_time:2.000/real_time");
[[maybe_unused]] const bool nextRatio = nvl::bench::registerPeerRatio(
    "BM_ReaderFindNext/min_time:2.000/real_time", "BM_FindTextNext/min_time:2.000/real_time");
// Stepping to the next match must feel immediate: at most 10 ms.
[[maybe_unused]] const bool nextLimit = nvl::bench::registerTimeLimit(
    "BM_ReaderFindNext/min_time:2.000/real_time", 0.010, "Find next in a 100,000-character article");

} // namespace
