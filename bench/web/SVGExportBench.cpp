// Saving a whole figure as PNG: DesktopSVGExport from the exporter's creation to the PNG
// bytes (an off-screen page of its own with its content process, the drawing decoded,
// drawn on a 4096-pixel canvas, encoded and carried back as Base64), against
// `rsvg-convert -w 4096` writing the same file's PNG to its standard output, process start
// included. The figure is a diagram of 1024 × 768 (boxes, curved connectors, gradients,
// labels), so both sides make a 4096 × 3072 PNG; every run checks that before it times
// anything. The two sides run in turns, in an order drawn at random for each turn; the
// table gives the medians of both and their ratio (no goal: it is reported).
//
// Runs in the nvl_web_bench program (see ArticleOpenBench.cpp for how); this benchmark
// alone with --benchmark_filter=SVGExport.

#include "PeerRatio.h"
#include "reader/DesktopSVGExport.h"
#include "web/SpinUntil.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <string>

using namespace Qt::StringLiterals;

namespace {

const QSize drawingSize(1024, 768);
const QSize pngSize(4096, 3072);

// A diagram of 24 × 16 boxes joined by curves, with gradient fills and a label each.
QByteArray diagram()
{
    QString svg = u"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">"
                  u"<defs><linearGradient id=\"box\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                  u"<stop offset=\"0\" stop-color=\"#f4f7fb\"/><stop offset=\"1\" stop-color=\"#c9d6ea\"/>"
                  u"</linearGradient></defs>"_s.arg(drawingSize.width())
                      .arg(drawingSize.height());
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 24; ++column) {
            const int x = 8 + column * 42;
            const int y = 8 + row * 47;
            svg += u"<rect x=\"%1\" y=\"%2\" width=\"34\" height=\"30\" rx=\"5\" fill=\"url(#box)\" "
                   u"stroke=\"#3a5a8c\" stroke-width=\"1.2\"/>"_s.arg(x)
                       .arg(y);
            svg += u"<text x=\"%1\" y=\"%2\" font-family=\"sans-serif\" font-size=\"8\" fill=\"#1d2b3f\">%3·%4</text>"_s
                       .arg(x + 5)
                       .arg(y + 18)
                       .arg(row)
                       .arg(column);
            if (column + 1 < 24 && row + 1 < 16) {
                svg += u"<path d=\"M%1 %2 C%3 %2 %4 %5 %6 %5\" fill=\"none\" stroke=\"#d0653f\" "
                       u"stroke-opacity=\"0.7\" stroke-width=\"1.5\"/>"_s.arg(x + 34)
                           .arg(y + 15)
                           .arg(x + 44)
                           .arg(x + 32)
                           .arg(y + 62)
                           .arg(x + 42);
            }
        }
    }
    svg += u"</svg>"_s;
    return svg.toUtf8();
}

struct Exported
{
    bool done = false;
    std::optional<QByteArray> png;
    std::string error;
};

QCoro::Task<> collect(nvl::DesktopSVGExport &exporter, std::shared_ptr<Exported> exported)
{
    try {
        exported->png = co_await exporter.png();
    } catch (const std::exception &error) {
        exported->error = error.what();
    }
    exported->done = true;
}

// The product: one exporter, one export.
QByteArray exportPNG(const QByteArray &svg)
{
    nvl::DesktopSVGExport exporter(svg);
    const auto exported = std::make_shared<Exported>();
    collect(exporter, exported);
    if (!nvl::bench::spinUntil([&] { return exported->done; }))
        throw std::runtime_error("the SVG export never ended");
    if (!exported->png)
        throw std::runtime_error("the SVG export failed: " + exported->error);
    return *exported->png;
}

// The floor: rsvg-convert's PNG of the file at 4096 pixels wide.
QByteArray convertPNG(const QString &path)
{
    QProcess process;
    process.start(u"rsvg-convert"_s, {u"-w"_s, u"4096"_s, u"-f"_s, u"png"_s, path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("rsvg-convert failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

void checkPNG(const QByteArray &png, const char *side)
{
    const QImage image = QImage::fromData(png, "PNG");
    if (!png.startsWith("\x89PNG\r\n\x1a\n") || image.size() != pngSize) {
        throw std::runtime_error(std::string(side) + " made no " + std::to_string(pngSize.width()) + " x "
            + std::to_string(pngSize.height()) + " PNG (" + std::to_string(image.width()) + " x "
            + std::to_string(image.height()) + ")");
    }
}

void BM_SVGExportAgainstRsvgConvert(benchmark::State &state)
{
    nvl::bench::Turns turns;
    const QByteArray svg = diagram();
    QTemporaryDir folder;
    const QString path = folder.filePath(u"diagram.svg"_s);
    try {
        QFile file(path);
        if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size())
            throw std::runtime_error("the drawing could not be written");
        file.close();
        // Both sides make a PNG of the same size before anything is timed.
        checkPNG(exportPNG(svg), "DesktopSVGExport");
        checkPNG(convertPNG(path), "rsvg-convert");
        for (auto _ : state) {
            state.SetIterationTime(
                turns.run([&] { return nvl::bench::Turns::timed([&] { benchmark::DoNotOptimize(exportPNG(svg)); }); },
                    [&] { return nvl::bench::Turns::timed([&] { benchmark::DoNotOptimize(convertPNG(path)); }); }));
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    turns.report(state);
    state.counters["svgKB"] = double(svg.size()) / 1024;
}

BENCHMARK(BM_SVGExportAgainstRsvgConvert)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

[[maybe_unused]] const bool ratios
    = nvl::bench::registerTurnsRatio("BM_SVGExportAgainstRsvgConvert/iterations:10/manual_time", nvl::bench::Goal {},
        "SVG figure to a 4096-pixel PNG against rsvg-convert");

} // namespace
