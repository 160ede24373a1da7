#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>
#include <variant>

namespace nvl {

// How the page writer sets a text block. The writer gives each case its font and spacing
// and names this type `DesktopPDFDocument::Style` (`using Style = DesktopPDFStyle;`); it
// lives here, outside the writer, because the block model needs it and C++ cannot
// forward-declare a nested type.
//
// Two cases carry a number: `heading` its level (1 to 6) and `bullet` its list depth
// (from 0). For every other case `value` is 0.
struct DesktopPDFStyle
{
    // In this order.
    enum class Case {
        heading,
        bullet,
        metadata,
        title,
        summary,
        source,
        quote,
        preformatted,
        link,
        caption,
        body,
    };

    Case kind = Case::body;
    int value = 0;

    static DesktopPDFStyle heading(int level) { return {Case::heading, level}; }
    static DesktopPDFStyle bullet(int depth) { return {Case::bullet, depth}; }
    static DesktopPDFStyle metadata() { return {Case::metadata, 0}; }
    static DesktopPDFStyle title() { return {Case::title, 0}; }
    static DesktopPDFStyle summary() { return {Case::summary, 0}; }
    static DesktopPDFStyle source() { return {Case::source, 0}; }
    static DesktopPDFStyle quote() { return {Case::quote, 0}; }
    static DesktopPDFStyle preformatted() { return {Case::preformatted, 0}; }
    static DesktopPDFStyle link() { return {Case::link, 0}; }
    static DesktopPDFStyle caption() { return {Case::caption, 0}; }
    static DesktopPDFStyle body() { return {Case::body, 0}; }

    bool operator==(const DesktopPDFStyle &) const = default;
};

// One piece of text with one styling. The text may be a single "\n" (a line break), a
// list marker or a table cell separator, and is never trimmed.
struct DesktopPDFRun
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool mono = false;
    // Absolute, with the scheme "http", "https" or "mailto"; absent for unlinked text.
    std::optional<QUrl> link;

    bool operator==(const DesktopPDFRun &) const = default;
};

// One block of the page flow. A text block has at least one run and its runs' text is not
// blank; image and rule blocks have no runs.
struct DesktopPDFBlock
{
    // A paragraph-like block whose runs are laid out in `style`.
    struct Text
    {
        DesktopPDFStyle style;
        bool operator==(const Text &) const = default;
    };
    // A figure image: the resolved "src", the "alt" text (may be empty), and the target of
    // the enclosing link or else the resolved "data-original-src".
    struct Image
    {
        std::optional<QUrl> source;
        QString alternativeText;
        std::optional<QUrl> link;
        bool operator==(const Image &) const = default;
    };
    // A horizontal rule.
    struct Rule
    {
        bool operator==(const Rule &) const = default;
    };

    // In this case order.
    using Kind = std::variant<Text, Image, Rule>;

    Kind kind = Text {};
    QList<DesktopPDFRun> runs;

    static DesktopPDFBlock text(DesktopPDFStyle style, QList<DesktopPDFRun> runs)
    {
        return {Text {style}, std::move(runs)};
    }
    static DesktopPDFBlock image(std::optional<QUrl> source, QString alternativeText, std::optional<QUrl> link)
    {
        return {Image {std::move(source), std::move(alternativeText), std::move(link)}, {}};
    }
    static DesktopPDFBlock rule() { return {Rule {}, {}}; }

    bool operator==(const DesktopPDFBlock &) const = default;
};

} // namespace nvl
