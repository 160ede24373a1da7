#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace nvl {

// One element of an article body as the Markdown converter reads it: the name and the
// attribute names exactly as written (no case folding, prefixes kept), the content in
// document order.
struct MarkdownNode
{
    // A child: character data as the parser delivered it, or an element.
    using Part = std::variant<QString, std::unique_ptr<MarkdownNode>>;

    QString tag;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<Part> children;
    // How many "img" elements are below this one, counted as the tree is read.
    qsizetype imagesBelow = 0;

    // The body read strictly as XML inside a "root" element, or nothing when it is
    // refused or is not well-formed. Only "img", "hr" and "br" are closed for it; every
    // other HTML habit (an unclosed tag, an upper-case void tag, "&nbsp;") fails, so the
    // caller can keep the body whole instead of guessing at it.
    static std::unique_ptr<MarkdownNode> parse(const QString &body);

    // The value of the attribute `name`, or nullptr when the element has none.
    const QString *attribute(QStringView name) const;
    bool hasAttribute(QStringView name) const { return attribute(name) != nullptr; }

    // All character data below the element, unchanged.
    QString plain() const;

    // Every element below this one with the tag `tag`, depth first, an element before its
    // own descendants; this element itself is not included.
    std::vector<const MarkdownNode *> descendants(QStringView tag) const;

    // The child elements, in order (character data left out).
    std::vector<const MarkdownNode *> childElements() const;
};

} // namespace nvl
