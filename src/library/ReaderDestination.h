#pragma once

#include "library/ReaderImageSnapshot.h"
#include "platform/Url.h"

#include <QString>
#include <utility>
#include <variant>

namespace nvl {

// What the preview sheet shows: an image held as a snapshot, or a web page.
struct ReaderDestination
{
    struct Image
    {
        ReaderImageSnapshot snapshot;
        bool operator==(const Image &) const = default;
    };
    struct Web
    {
        Url url;
        bool operator==(const Web &) const = default;
    };

    std::variant<Image, Web> value;

    static ReaderDestination image(ReaderImageSnapshot snapshot) { return {Image {std::move(snapshot)}}; }
    static ReaderDestination web(Url url) { return {Web {std::move(url)}}; }

    // The sheet is presented by this identity: a destination with another id is a new sheet.
    QString id() const;

    bool operator==(const ReaderDestination &) const = default;
};

} // namespace nvl
