#include "PeerRatio.h"
#include "reader/markdown/ArticleMarkdown.h"

#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <random>

// An article of 300 KB (UTF-8) converted to Markdown, as the editor does once when it
// opens: sections with anchored headings, paragraphs with emphasis, code, links and
// superscripts, nested and numbered lists, pipe tables and tables with merged cells,
// figures whose library image links to its web original, code blocks and quotations,
// in English with some Japanese. No other program does this exact conversion, so the
// measure has no peer; the goal is at most 40 ms.

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype articleBytes = 300 * 1024;

class ArticleGenerator
{
public:
    QString body()
    {
        QString html;
        for (int section = 0; html.toUtf8().size() < articleBytes; ++section)
            html += this->section(section);
        return html;
    }

private:
    QString words(int count)
    {
        static const QStringList vocabulary = {u"reading"_s, u"slow"_s, u"argument"_s, u"the"_s, u"of"_s, u"detail"_s,
            u"arrives"_s, u"in"_s, u"view"_s, u"and"_s, u"note"_s, u"library"_s, u"a"_s, u"margin"_s, u"読書"_s,
            u"ゆっくり"_s, u"page"_s, u"question"_s, u"answer"_s, u"[draft]"_s, u"5*3"_s, u"A&amp;B"_s};
        QStringList chosen;
        for (int index = 0; index < count; ++index)
            chosen.append(vocabulary.at(pick(vocabulary.size())));
        return chosen.join(u' ');
    }

    QString sentence() { return words(8 + int(pick(10))) + u'.'; }

    QString inlineRun()
    {
        switch (pick(6)) {
        case 0:
            return u"<strong>"_s + words(2) + u"</strong>"_s;
        case 1:
            return u"<em> "_s + words(3) + u"</em>"_s;
        case 2:
            return u"<code>value_"_s + QString::number(pick(100)) + u"`x`</code>"_s;
        case 3:
            return u"<a href=\"/en/journal/entry-"_s + QString::number(pick(500)) + u"/\">"_s + words(3) + u"</a>"_s;
        case 4:
            return u"<a href=\"#section-"_s + QString::number(pick(40)) + u"\">"_s + words(2) + u"</a>"_s;
        default:
            return words(1) + u"<sup>"_s + QString::number(pick(9)) + u"</sup>"_s;
        }
    }

    QString paragraph()
    {
        QString text = u"<p>"_s;
        for (int index = 0; index < 4; ++index)
            text += sentence() + u' ' + inlineRun() + u"\n  "_s;
        return text + sentence() + u"</p>\n"_s;
    }

    QString list()
    {
        const bool ordered = pick(2) == 0;
        QString text = ordered ? u"<ol start=\"3\">"_s : u"<ul>"_s;
        for (int item = 0; item < 5; ++item) {
            text += u"<li>"_s + sentence();
            if (item == 2)
                text += u"<ul><li>"_s + words(4) + u"</li><li><p>"_s + sentence() + u"</p><p>"_s + sentence()
                    + u"</p></li></ul>"_s;
            text += u"</li>"_s;
        }
        return text + (ordered ? u"</ol>\n"_s : u"</ul>\n"_s);
    }

    QString table(bool merged)
    {
        QString text = u"<table><caption>"_s + words(3) + u"</caption><thead><tr>"_s;
        for (int column = 0; column < 4; ++column)
            text += u"<th>"_s + words(1) + u"</th>"_s;
        text += u"</tr></thead><tbody>"_s;
        for (int row = 0; row < 8; ++row) {
            text += u"<tr>"_s;
            for (int column = 0; column < 4; ++column) {
                if (merged && row == 3 && column == 0) {
                    text += u"<td colspan=\"2\" class=\"wide\"><span>"_s + words(2) + u"</span></td>"_s;
                    ++column;
                } else {
                    text += u"<td>"_s + words(2) + u" | "_s + QString::number(pick(1000)) + u"</td>"_s;
                }
            }
            text += u"</tr>"_s;
        }
        return text + u"</tbody></table>\n"_s;
    }

    QString figure(int section)
    {
        const QString number = QString::number(section);
        return u"<figure id=\"figure-"_s + number + u"\"><img src=\"nvl-asset:"_s + number + u"\" alt=\""_s + words(3)
            + u"\"><figcaption>"_s + sentence() + u" <a href=\"https://cdn.norvale.example/figures/"_s + number
            + u".png\">full size</a></figcaption></figure>\n"_s;
    }

    QString code()
    {
        QString text = u"<pre><code>"_s;
        for (int line = 0; line < 8; ++line)
            text += u"let value"_s + QString::number(line) + u" = read(&quot;"_s + words(2) + u"&quot;) * 2;\n"_s;
        return text + u"```\n</code></pre>\n"_s;
    }

    QString section(int section)
    {
        QString text = u"<section><h2 id=\"section-"_s + QString::number(section) + u"\">"_s + words(4) + u"</h2>\n"_s;
        for (int index = 0; index < 5; ++index)
            text += paragraph();
        text += list();
        text += table(section % 3 == 2);
        text += figure(section);
        text += u"<h3>"_s + words(3) + u"</h3>\n"_s + paragraph();
        text += code();
        text += u"<blockquote><p>"_s + sentence() + u"</p><p>"_s + sentence() + u"</p></blockquote>\n"_s;
        return text + u"</section>\n"_s;
    }

    qsizetype pick(qsizetype count) { return qsizetype(m_random() % quint64(count)); }

    std::mt19937_64 m_random {20261216};
};

void BM_ArticleMarkdown300KB(benchmark::State &state)
{
    const QString body = ArticleGenerator().body();
    const nvl::ArticleMarkdown converter(
        QUrl(u"https://norvale.example/en/journal/long-article/"_s), u"Image preview"_s);
    const QString title = u"A long article"_s;
    const QString summary = u"Everything at once."_s;
    const std::optional<QString> anchor = u"title"_s;

    // The body must be read as a tree, not kept whole in the fallback block, and every
    // kind of block must come out.
    const QString markdown = converter.render(title, summary, body, anchor);
    for (const QString &expected : {u"\n## "_s, u"\n### "_s, u"\n- "_s, u"\n3. "_s, u"| --- |"_s, u"<table>\n"_s,
             u"!["_s, u"```\n"_s, u"\n> "_s, u"**"_s, u"](<#section-"_s}) {
        if (!markdown.contains(expected)) {
            state.SkipWithError(("no " + expected.toStdString() + " in the Markdown").c_str());
            return;
        }
    }
    if (markdown.contains(u"```html\n"_s)) {
        state.SkipWithError("the generated body did not parse");
        return;
    }

    for (auto _ : state) {
        QString result = converter.render(title, summary, body, anchor);
        benchmark::DoNotOptimize(result);
    }
    state.counters["body_bytes"] = double(body.toUtf8().size());
    state.counters["markdown_bytes"] = double(markdown.toUtf8().size());
}

// Bodies of 64 KiB for the nesting measure. The nested one puts its content as deep as
// the reader goes: a long paragraph 480 elements deep in quotations, list items and
// divisions, and a chain of 480 figures inside one another, each with a paragraph that
// links the same web picture. Every line is written once, so the Markdown stays about as long as the body;
// a converter that rebuilds the text of each level, or looks through every link below
// each figure, takes time that grows with the depth. The flat one holds the same kinds of
// blocks side by side.
class NestingBodies
{
public:
    static constexpr qsizetype bodyBytes = 64 * 1024;
    // Elements deep, as the reader counts them (it reads no body deeper than 512).
    static constexpr int depth = 480;

    QString nested()
    {
        QString open;
        QString close;
        // Four levels open six elements: a list item sits inside its list.
        for (int level = 0; level < depth / 6 * 4; ++level) {
            switch (level % 4) {
            case 0:
                open += u"<blockquote>"_s;
                close.prepend(u"</blockquote>"_s);
                break;
            case 1:
                open += u"<ul><li>"_s;
                close.prepend(u"</li></ul>"_s);
                break;
            case 2:
                open += u"<ol start=\"7\"><li>"_s;
                close.prepend(u"</li></ol>"_s);
                break;
            default:
                open += u"<div>"_s;
                close.prepend(u"</div>"_s);
            }
        }
        QString figures;
        QString figuresClose;
        for (int level = 0; level < depth; ++level) {
            figures += u"<figure><p>"_s + QString::number(level)
                + u" <a href=\"https://cdn.norvale.example/f/7.png\">f</a></p>"_s;
            figuresClose += u"</figure>"_s;
        }
        figures += u"<img src=\"nvl-asset:7\" alt=\"figure\">"_s;
        const QString fixed = open + u"<p></p>"_s + close + figures + figuresClose;
        // The paragraph at the bottom of the quotations takes what is left of the size.
        QString paragraph;
        for (int run = 0; utf8Size(fixed) + utf8Size(paragraph) < bodyBytes - 200; ++run)
            paragraph += inlineRun(run) + u' ';
        return padded(open + u"<p>"_s + paragraph, u"</p>"_s + close + figures + figuresClose);
    }

    QString flat()
    {
        QString body;
        for (int block = 0; utf8Size(body) < bodyBytes - 400; ++block) {
            switch (block % 4) {
            case 0:
                body += u"<blockquote><p>"_s + inlineRun(block) + u"</p></blockquote>"_s;
                break;
            case 1:
                body += u"<ul><li>"_s + inlineRun(block) + u"</li></ul>"_s;
                break;
            case 2:
                body += u"<figure><p>"_s + inlineRun(block)
                    + u" <a href=\"https://cdn.norvale.example/f/7.png\">f</a></p></figure>"_s;
                break;
            default:
                body += u"<p>"_s + inlineRun(block) + u' ' + inlineRun(block + 1) + u"</p>"_s;
            }
        }
        return padded(body + u"<p>"_s, u"</p>"_s);
    }

private:
    static qsizetype utf8Size(const QString &text) { return text.toUtf8().size(); }

    // `before` + words + `after`, exactly bodyBytes long.
    static QString padded(const QString &before, const QString &after)
    {
        QString words;
        while (utf8Size(before) + utf8Size(words) + utf8Size(after) + 6 <= bodyBytes)
            words += u"words "_s;
        words += QString(bodyBytes - utf8Size(before) - utf8Size(words) - utf8Size(after), u'x');
        return before + words + after;
    }

    static QString inlineRun(int index)
    {
        const QString number = QString::number(index);
        switch (index % 4) {
        case 0:
            return u"A slow <strong>reading</strong> of note "_s + number + u" [draft]"_s;
        case 1:
            return u"see <a href=\"/en/journal/entry-"_s + number + u"/\">entry "_s + number + u"</a> 5*3"_s;
        case 2:
            return u"the <code>value_"_s + number + u"</code> in <em>view</em>"_s;
        default:
            return u"読書 ゆっくり page "_s + number + u"<sup>2</sup>"_s;
        }
    }
};

void BM_ArticleMarkdownNestedAgainstFlat(benchmark::State &state)
{
    NestingBodies bodies;
    const QString nested = bodies.nested();
    const QString flat = bodies.flat();
    const nvl::ArticleMarkdown converter(
        QUrl(u"https://norvale.example/en/journal/deep-article/"_s), u"Image preview"_s);
    const QString title = u"A deep article"_s;

    // Both bodies are read as trees, of the same size, and the nested one comes out nested.
    const QString nestedMarkdown = converter.render(title, QString(), nested, std::nullopt);
    const QString flatMarkdown = converter.render(title, QString(), flat, std::nullopt);
    const qsizetype nestedBytes = nested.toUtf8().size();
    if (nestedBytes != NestingBodies::bodyBytes || flat.toUtf8().size() != NestingBodies::bodyBytes) {
        state.SkipWithError("the bodies are not 64 KiB");
        return;
    }
    if (nestedMarkdown.contains(u"```html\n"_s) || flatMarkdown.contains(u"```html\n"_s)) {
        state.SkipWithError("a body did not parse");
        return;
    }
    if (!nestedMarkdown.contains(u"> - 7. > - 7. A slow **reading**"_s)
        || !nestedMarkdown.contains(u"![figure](<https://cdn.norvale.example/f/7.png>)"_s)) {
        state.SkipWithError("the nested body did not come out nested");
        return;
    }

    nvl::bench::Turns turns;
    for (auto _ : state) {
        state.SetIterationTime(turns.run(
            [&] {
                return nvl::bench::Turns::timed([&] {
                    QString result = converter.render(title, QString(), nested, std::nullopt);
                    benchmark::DoNotOptimize(result);
                });
            },
            [&] {
                return nvl::bench::Turns::timed([&] {
                    QString result = converter.render(title, QString(), flat, std::nullopt);
                    benchmark::DoNotOptimize(result);
                });
            }));
    }
    turns.report(state);
    state.counters["body_bytes"] = double(nestedBytes);
    state.counters["nested_markdown_bytes"] = double(nestedMarkdown.toUtf8().size());
    state.counters["flat_markdown_bytes"] = double(flatMarkdown.toUtf8().size());
}

} // namespace

BENCHMARK(BM_ArticleMarkdown300KB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArticleMarkdownNestedAgainstFlat)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

[[maybe_unused]] static const bool articleMarkdownLimitRegistered
    = nvl::bench::registerTimeLimit("BM_ArticleMarkdown300KB", 0.040, "Article of 300 KB to Markdown");

[[maybe_unused]] static const bool nestingRatioRegistered
    = nvl::bench::registerTurnsRatio("BM_ArticleMarkdownNestedAgainstFlat/iterations:40/manual_time",
        nvl::bench::Goal::timeAtMost(3), "Markdown of 64 KiB nested 480 deep against flat");
