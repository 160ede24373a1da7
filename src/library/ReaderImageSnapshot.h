#pragma once

#include "library/ReaderResource.h"
#include "platform/Url.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace nvl {

// An image the preview sheet shows, already checked: the views receive only official
// addresses and an SVG document that passed `checkedSVG`.
struct ReaderImageSnapshot
{
    // Bytes together with the MIME type they were published with.
    struct Data
    {
        QString mime;
        QByteArray data;

        bool operator==(const Data &) const = default;
    };

    static constexpr qsizetype maximumSVGBytes = 0x500000; // 5 MiB

    QString id;
    QString title;
    QString mime; // of `preview`
    QByteArray preview;
    std::optional<QByteArray> svg;
    std::optional<Url> sourceURL;
    std::optional<Url> articleURL;
    std::optional<ReaderResource> publishedOriginal;
    std::optional<QString> cache; // folder of fetched originals

    bool operator==(const ReaderImageSnapshot &) const = default;

    // Always succeeds: unofficial addresses and an SVG that fails the check are
    // dropped, the asset is always kept as the preview. `vector` is the SVG form of
    // the image when one was published; a vector of another type is ignored.
    static ReaderImageSnapshot make(const QString &id, const QString &title, const Data &asset,
        const std::optional<Data> &vector = std::nullopt, const std::optional<Url> &sourceURL = std::nullopt,
        const std::optional<Url> &articleURL = std::nullopt,
        const std::optional<ReaderResource> &publishedOriginal = std::nullopt,
        const std::optional<QString> &cache = std::nullopt);

    // The same bytes when they are an SVG document safe to hand to a renderer:
    // UTF-8, at most 5 MiB, no document type or entity declarations, well-formed
    // XML whose root is <svg> in the SVG namespace. Pure; any thread.
    static std::optional<QByteArray> checkedSVG(const QByteArray &data);
};

} // namespace nvl
