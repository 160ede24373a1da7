#include "PeerRatio.h"
#include "library/Site.h"
#include "skills/SkillBody.h"
#include "website/UpdateError.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <optional>

// Reading a skill page of the largest size accepted (2 MiB). A page that repeats an opening
// tag many times under one ">" (the main element's, the manual section's, the canonical
// link's, an anchor's) is the worst case of the page expressions: each repeat is a start
// that can only fail after looking at the rest of the tag. Each such page is set against a
// plain template page of the same size, whose blocks fill the whole main element; the goal
// is under 3 times its time.

using namespace Qt::StringLiterals;

namespace {

using nvl::SkillBody;

const nvl::SkillLink &link()
{
    static const nvl::SkillLink link
        = *nvl::SkillLink::from(nvl::Url(nvl::website().text() + u"/en/skills/mind-mapping/"_s));
    return link;
}

QByteArray canonicalLink()
{
    return "<link rel=\"canonical\" href=\"" + link().url.text().toUtf8() + "\">";
}

const QByteArray intro = "<div id=\"skill-intro\"><h1>Mind mapping</h1><p>Draw ideas.</p></div>";

QByteArray document(const QByteArray &head, const QByteArray &body)
{
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n" + head + "\n</head>\n<body>\n" + body
        + "</body></html>\n";
}

QByteArray page(const QByteArray &head, const QByteArray &main)
{
    return document(head, "<main class=\"skill\" data-skills-root>" + main + "</main>\n");
}

// `repeat` as often as fits into a page of `size` bytes around the rest.
QByteArray filled(qsizetype size, const QByteArray &rest, const QByteArray &repeat)
{
    const qsizetype count = (size - rest.size()) / repeat.size();
    return repeat.repeated(std::max<qsizetype>(count, 0));
}

// Paragraphs and list items, as the website writes its skill pages.
QByteArray plainPage(qsizetype size)
{
    const QByteArray block
        = "<h2>Branches</h2>\n<p>Start in the middle of the page and let each idea grow <em>outwards</em>.</p>\n"
          "<ul><li>One word per branch</li><li>Colours for themes</li></ul>\n";
    const QByteArray rest = page(canonicalLink(), intro);
    return page(canonicalLink(), intro + filled(size, rest, block));
}

// Pages of `size` bytes whose repeated text stands where the expression it stalls looks
// for its tag.
// No closing main tag follows, so the page is refused.
QByteArray repeatedMainOpening(qsizetype size)
{
    const QByteArray rest = document(canonicalLink(), ">" + intro);
    return document(canonicalLink(), filled(size, rest, "<main data-skills-root ") + ">" + intro);
}

// No closing section tag follows, so the page is read without a manual.
QByteArray repeatedSectionOpening(qsizetype size)
{
    const QByteArray rest = page(canonicalLink(), intro + ">");
    return page(canonicalLink(), intro + filled(size, rest, "<section id=\"manual\" ") + ">");
}

// The canonical link's expression stops at the expression engine's match limit here, so
// this page is refused although its last link is the expected one.
QByteArray repeatedLinkOpening(qsizetype size)
{
    const QByteArray rest = page(canonicalLink() + ">", intro);
    return page(filled(size, rest, "<link rel=\"canonical\" ") + ">" + canonicalLink(), intro);
}

QByteArray repeatedAnchorOpening(qsizetype size)
{
    const QByteArray section = "<section id=\"manual\">";
    const QByteArray rest = page(canonicalLink(), intro + section + "></section>");
    return page(canonicalLink(), intro + section + filled(size, rest, "<a class=\"x\" ") + "></section>");
}

std::optional<SkillBody> parsed(const QByteArray &html)
{
    try {
        return SkillBody::parse(html, link());
    } catch (const nvl::UpdateError &) {
        return std::nullopt;
    }
}

void parse(benchmark::State &state, QByteArray (*build)(qsizetype))
{
    const QByteArray html = build(state.range(0));
    if (html.size() > SkillBody::maxHTML || html.size() < state.range(0) - 256) {
        std::fprintf(stderr, "the page came out at %lld bytes\n", static_cast<long long>(html.size()));
        std::abort();
    }
    const bool accepted = parsed(html).has_value();
    for (auto _ : state) {
        std::optional<SkillBody> body = parsed(html);
        benchmark::DoNotOptimize(body);
    }
    state.SetBytesProcessed(state.iterations() * html.size());
    state.counters["accepted"] = accepted ? 1 : 0;
}

void BM_SkillBodyPlainPage(benchmark::State &state)
{
    parse(state, plainPage);
}

void BM_SkillBodyRepeatedMainOpening(benchmark::State &state)
{
    parse(state, repeatedMainOpening);
}

void BM_SkillBodyRepeatedSectionOpening(benchmark::State &state)
{
    parse(state, repeatedSectionOpening);
}

void BM_SkillBodyRepeatedLinkOpening(benchmark::State &state)
{
    parse(state, repeatedLinkOpening);
}

void BM_SkillBodyRepeatedAnchorOpening(benchmark::State &state)
{
    parse(state, repeatedAnchorOpening);
}

} // namespace

BENCHMARK(BM_SkillBodyPlainPage)->Arg(SkillBody::maxHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkillBodyRepeatedMainOpening)->Arg(SkillBody::maxHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkillBodyRepeatedSectionOpening)->Arg(SkillBody::maxHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkillBodyRepeatedLinkOpening)->Arg(SkillBody::maxHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkillBodyRepeatedAnchorOpening)->Arg(SkillBody::maxHTML)->Unit(benchmark::kMillisecond);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio("BM_SkillBodyRepeatedMainOpening/2097152", "BM_SkillBodyPlainPage/2097152",
          nvl::bench::Goal::timeAtMost(3), "Skill page of 2 MiB: repeated main openings against a plain page")
    && nvl::bench::registerPeerRatio("BM_SkillBodyRepeatedSectionOpening/2097152", "BM_SkillBodyPlainPage/2097152",
        nvl::bench::Goal::timeAtMost(3), "Skill page of 2 MiB: repeated manual sections against a plain page")
    && nvl::bench::registerPeerRatio("BM_SkillBodyRepeatedLinkOpening/2097152", "BM_SkillBodyPlainPage/2097152",
        nvl::bench::Goal::timeAtMost(3), "Skill page of 2 MiB: repeated link openings against a plain page")
    && nvl::bench::registerPeerRatio("BM_SkillBodyRepeatedAnchorOpening/2097152", "BM_SkillBodyPlainPage/2097152",
        nvl::bench::Goal::timeAtMost(3), "Skill page of 2 MiB: repeated anchors against a plain page");
