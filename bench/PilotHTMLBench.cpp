#include "PeerRatio.h"
#include "library/Site.h"
#include "website/PilotHTML.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

// The rich rendering of an edition as its sections grow: every section a heading with its
// anchor and a paragraph, and every twentieth section a published figure placed at its
// image. The work per section is the same at every size, so the goal is that ten times
// the sections (40,000 against 4,000) take under ten times as long.

using namespace Qt::StringLiterals;

namespace {

using nvl::ReaderPilotEdition;
using Node = nvl::PilotRichText::Node;

Node node(const QString &type, QList<Node> children = {})
{
    Node node;
    node.type = type;
    if (!children.isEmpty())
        node.children = std::move(children);
    return node;
}

Node text(const QString &value)
{
    Node node = ::node(u"text"_s);
    node.text = value;
    return node;
}

ReaderPilotEdition editionWithSections(qint64 count)
{
    const QString site = nvl::website().text();
    ReaderPilotEdition edition;
    edition.richText = nvl::PilotRichText {};
    edition.richText->schemaVersion = 1;
    const QString sentence = u"Slow reading keeps the argument in view while the details arrive one by one."_s;
    for (qint64 index = 0; index < count; ++index) {
        const QString id = u"section-"_s + QString::number(index);
        edition.blocks.append({index, u"heading"_s, id, std::nullopt});
        edition.publication.sections.append({id, 2, u"Section "_s + QString::number(index), index});
        Node heading = node(u"heading"_s, {text(u"Section "_s + QString::number(index))});
        heading.anchor = id;
        edition.richText->nodes.append(heading);
        edition.richText->nodes.append(node(u"paragraph"_s, {text(sentence)}));
        if (index % 20 != 0)
            continue;
        const qint64 blockId = count + index;
        const nvl::Url image(site + u"/media/figure-"_s + QString::number(index) + u".png"_s);
        edition.blocks.append({blockId, u"image"_s, u"figure"_s, image});
        nvl::PublishedFigure figure;
        figure.id = u"figure-"_s + QString::number(index);
        figure.alt = u"A figure"_s;
        figure.blockId = blockId;
        figure.viewerUrl = nvl::Url(site + u"/en/blog/post/figures/"_s + figure.id + u'/');
        edition.publication.figures.append(figure);
        Node imageNode = node(u"image"_s);
        imageNode.url = image;
        edition.richText->nodes.append(node(u"figure"_s, {imageNode}));
    }
    return edition;
}

void BM_PilotHTMLRichSections(benchmark::State &state)
{
    const nvl::PilotHTML html {editionWithSections(state.range(0))};
    // Every section and figure must be found, or the rendering falls back to the blocks.
    const std::optional<QString> rendered = html.richHTML();
    if (!rendered) {
        std::fprintf(
            stderr, "the rich rendering of %lld sections was refused\n", static_cast<long long>(state.range(0)));
        std::abort();
    }
    for (auto _ : state) {
        std::optional<QString> body = html.richHTML();
        benchmark::DoNotOptimize(body);
    }
    state.counters["sections"] = double(state.range(0));
    state.counters["bodyKiB"] = double(rendered->size() * 2) / 1024;
}

} // namespace

BENCHMARK(BM_PilotHTMLRichSections)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);

[[maybe_unused]] static const bool ratiosRegistered
    = nvl::bench::registerPeerRatio("BM_PilotHTMLRichSections/40000", "BM_PilotHTMLRichSections/4000",
        nvl::bench::Goal::timeAtMost(10), "Edition rich text: 40,000 sections against 4,000");
