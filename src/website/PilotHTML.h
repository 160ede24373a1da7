#pragma once

#include "library/PublishedFigure.h"
#include "website/ReaderPilotEdition.h"

#include <QString>
#include <optional>

namespace nvl {

// The reader HTML of one edition. A pure computation: it reads no files, makes no
// requests, throws nothing and keeps nothing between calls. Every value placed in the
// markup goes through escapeHTML; images are addressed as "nvl://asset/" + digest and
// only a well-formed digest is ever placed there.
struct PilotHTML
{
    ReaderPilotEdition edition;

    // One published figure: a link to its viewer page around the cached preview (or the
    // alt text when no well-formed preview digest is known), then its caption.
    QString figure(const PublishedFigure &figure) const;

    // The rich-text rendering, or nothing when the edition has no rich text of version 1,
    // when a published figure could not be placed at its image, or when a section's
    // anchor is missing from the result.
    std::optional<QString> richHTML() const;

    // The block rendering; always a body.
    QString blocksHTML() const;
};

} // namespace nvl
