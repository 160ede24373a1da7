// The reading list at the listing's cap of 2,000 rows: the row model replaced whole (as
// a new listing arrives) and the first frame the list view paints after it, then one
// scroll frame (three rows down, the rows painted again). The list view is set up as
// ReadingList sets up its own (per-pixel scrolling, batched layout in ReadingList::layoutBatch rows) with the
// same row model and painted delegate; every fourth row carries a search excerpt with
// two highlights, the others a summary. Aims: reset and first paint at most 100 ms, a
// scroll frame at most 8 ms.
// Runs in the nvl_web_bench program (see ArticleOpenBench.cpp for how); these
// benchmarks alone with --benchmark_filter=ReadingList.

#include "PeerRatio.h"
#include "library/Entry.h"
#include "model/Copy.h"
#include "workspace/ReadingList.h"
#include "workspace/ReadingListDelegate.h"
#include "workspace/ReadingListModel.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

constexpr int listingCap = 2000;

QList<Entry> rows(int count)
{
    QList<Entry> entries;
    entries.reserve(count);
    for (int index = 0; index < count; ++index) {
        Entry entry;
        entry.key = RecordKey {Language::en, u"/journal/entry-%1/"_s.arg(index)};
        entry.shelf = index % 2 ? Shelf::journal : Shelf::blog;
        entry.title = u"Entry %1: notes on a slow craft"_s.arg(index);
        entry.summary = u"A summary long enough to fill the second line of a row and a little more."_s;
        entry.category = u"Craft"_s;
        entry.date = u"2026-09-01"_s;
        if (index % 4 == 0) {
            const QString text = u"… the craft of reading slowly, the craft of writing slowly …"_s;
            entry.searchSnippet = SearchSnippet {text, {{6, 11}, {31, 36}}, u"craft"_s};
        }
        entries.append(entry);
    }
    return entries;
}

struct ListBench
{
    ListBench()
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setResizeMode(QListView::Adjust);
        view.setLayoutMode(QListView::Batched);
        view.setBatchSize(ReadingList::layoutBatch);
        delegate.setCopy(Copy(Language::en));
        view.resize(300, 860);
        view.show();
        QCoreApplication::processEvents();
    }

    ReadingListModel model;
    ReadingListDelegate delegate {model};
    QListView view;
};

void BM_ReadingListResetAndFirstPaint(benchmark::State &state)
{
    ListBench bench;
    const QList<Entry> listings[2] = {rows(listingCap), rows(listingCap - 1)};
    int turn = 0;
    for (auto _ : state) {
        // Two listings in turn, so every reset is a change. The view lays its rows out
        // on its own timer after a reset; the first frame needs that layout (its first
        // batch of rows), so the turns of the event loop until a row stands at the top
        // are part of what is timed.
        bench.model.setEntries(listings[turn++ % 2]);
        for (int spin = 0; spin < 1000 && !bench.view.indexAt(QPoint(10, 10)).isValid(); ++spin)
            QCoreApplication::processEvents();
        bench.view.viewport()->repaint();
    }
    if (!bench.view.indexAt(QPoint(10, 10)).isValid())
        state.SkipWithError("the first frame showed no row");
    state.counters["rows"] = double(bench.model.rowCount());
}

void BM_ReadingListScrollFrame(benchmark::State &state)
{
    ListBench bench;
    bench.model.setEntries(rows(listingCap));
    bench.view.doItemsLayout();
    // The rest of the batched layout runs on the view's timer.
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();
    bench.view.viewport()->repaint();
    QScrollBar &bar = *bench.view.verticalScrollBar();
    const int step = 3 * bench.view.sizeHintForRow(0);
    for (auto _ : state) {
        int next = bar.value() + step;
        if (next > bar.maximum())
            next = 0;
        bar.setValue(next);
        bench.view.viewport()->repaint();
    }
    state.counters["range"] = double(bar.maximum());
}

} // namespace

BENCHMARK(BM_ReadingListResetAndFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadingListScrollFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

[[maybe_unused]] static const bool readingListLimits
    = nvl::bench::registerTimeLimit("BM_ReadingListResetAndFirstPaint/min_time:1.000/real_time", 0.100,
          "Reading list of 2,000 rows: reset to the first painted frame")
    && nvl::bench::registerTimeLimit(
        "BM_ReadingListScrollFrame/min_time:1.000/real_time", 0.008, "Reading list of 2,000 rows: one scroll frame");
