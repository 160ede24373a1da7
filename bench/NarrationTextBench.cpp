#include "PeerRatio.h"
#include "audio/DesktopNarrationText.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>

// Preparing an article for narration: the speakable text of a 300 KB body and its cut
// into utterances, which runs on the main thread when the listener asks for it. The goal
// is a time of its own, 50 ms, so that the request never shows as a stall.

using namespace Qt::StringLiterals;

namespace {

// One section of an article as the website writes it: headings, paragraphs with inline
// markup and entities, a list, a table, a figure, a hidden note and a script, in English
// and Chinese.
QString section(int number)
{
    const QString n = QString::number(number);
    return u"<section id=\"s"_s + n + u"\"><h2>Chapter "_s + n + u": notes on reading</h2>"_s
        + u"<p>Reading aloud is a slow art&nbsp;&mdash; it asks the listener to follow a voice, "
          u"not a page. <em>Every</em> sentence has to stand on its own, and a long one&hellip; "
          u"well, it tires. The <a href=\"/en/blog/post/\">earlier post</a> said as much.</p>"_s
        + u"<p>长句子需要停顿。朗读时，听者跟随的是声音，而不是页面；每一句都要能独立成立。"
          u"这一段用来检查中文的字符与标点。</p>"_s
        + u"<ul><li>First, &ldquo;listen&rdquo;.</li><li>Then, repeat &amp; compare.</li>"
          u"<li>Last, <strong>write</strong> it down.</li></ul>"_s
        + u"<table><tr><th>Step</th><th>Time</th></tr><tr><td>Listen</td><td>5 min</td></tr>"
          u"<tr><td>Write</td><td>10 min</td></tr></table>"_s
        + u"<figure><img src=\"/files/figure-"_s + n + u".png\" alt=\"A chart\"><figcaption>Figure "_s + n
        + u": time spent per step.</figcaption></figure>"_s
        + u"<div class=\"note\" style=\"display: none\"><p>Editor&rsquo;s note, not for reading.</p></div>"
          u"<script>window.figures = [1, 2, 3];</script>"
          u"<p>Line one<br>line two<br/>and &copy; 2026 the author.</p></section>\n"_s;
}

QString article(qsizetype utf8Bytes)
{
    QString html;
    for (int number = 1; html.toUtf8().size() < utf8Bytes; ++number)
        html += section(number);
    return html;
}

void BM_NarrationExtractAndChunks(benchmark::State &state)
{
    const QString html = article(300 * 1024);
    // The article must be readable, or the run would time the refusal.
    const std::optional<QString> text = nvl::DesktopNarrationText::extract(html);
    const QStringList pieces = text ? nvl::DesktopNarrationText::chunks(*text) : QStringList();
    if (!text || pieces.size() < 2 || pieces.join(QString()) != *text) {
        std::fprintf(stderr, "the generated article did not give its text in pieces\n");
        std::abort();
    }
    for (auto _ : state) {
        const std::optional<QString> spoken = nvl::DesktopNarrationText::extract(html);
        QStringList utterances = nvl::DesktopNarrationText::chunks(*spoken);
        benchmark::DoNotOptimize(utterances);
    }
    state.counters["htmlKiB"] = double(html.toUtf8().size()) / 1024;
    state.counters["pieces"] = double(pieces.size());
}

} // namespace

BENCHMARK(BM_NarrationExtractAndChunks)->Unit(benchmark::kMillisecond);

[[maybe_unused]] static const bool narrationLimitRegistered = nvl::bench::registerTimeLimit(
    "BM_NarrationExtractAndChunks", 0.050, "Narration: text and pieces of a 300 KB article, at most 50 ms");
