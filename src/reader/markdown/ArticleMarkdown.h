#pragma once

#include "reader/markdown/MarkdownNode.h"

#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

namespace nvl {

class MarkdownInlineText;

// Turns one article (title, summary, title anchor and body HTML) into a Markdown document.
//
// The body is read strictly as XML (MarkdownNode::parse); a body that does not read is
// not repaired but kept whole in a fenced "html" block, so nothing is lost. Block
// elements become Markdown blocks, inline elements inline Markdown, and what Markdown
// cannot say (element anchors, line breaks, subscripts, tables that are not simple) is
// written as inline HTML. Images become Markdown images only when they point at a web
// image; otherwise they become links to a page where the image can be seen.
//
// Pure and synchronous: no file is read, nothing is kept between calls, nothing fails.
class ArticleMarkdown
{
public:
    // `source` is the article's web address, the base of relative references and the
    // last-resort target of image links; `imageLinkLabel` labels an image without "alt".
    ArticleMarkdown(QUrl source, QString imageLinkLabel);

    const QUrl &source() const { return m_source; }
    const QString &imageLinkLabel() const { return m_imageLinkLabel; }

    // The whole document, always ending with one line feed.
    QString render(const QString &title, const QString &summary, const QString &body,
        const std::optional<QString> &titleAnchor) const;

    // "[text](<url>)", the text escaped as inline text.
    QString link(const QString &text, const QUrl &url) const;

    // Inline text escaped for Markdown, every run of white space made one space.
    static QString text(QStringView text);
    // Inline Markdown trimmed and kept from reading as a list item.
    static QString paragraph(QStringView markdown);
    // A run of backticks longer than any run in `text`, and at least `minimum` long.
    static QString backticks(QStringView text, qsizetype minimum);

private:
    using Node = MarkdownNode;
    using Part = MarkdownNode::Part;
    // The web image that an enclosing link or figure points at, or an enclosing link's address.
    using ImageContext = std::optional<QUrl>;

    struct ImageLinks
    {
        QString label;
        std::optional<QUrl> resource;
        QUrl fallback;
    };

    // One conversion of a body: the lines written so far, and the web images linked below
    // the elements of figures, each element looked at once.
    struct Pass;
    struct LinkedImages;

    QString fallbackBlock(const QString &body) const;
    void blocks(Pass &pass, const std::vector<Part> &parts, const ImageContext &context) const;
    void block(Pass &pass, const Node &node, const ImageContext &context) const;
    void list(Pass &pass, const Node &node, const ImageContext &context) const;
    ImageContext figureContext(Pass &pass, const Node &figure, const ImageContext &received) const;
    const LinkedImages &linkedImagesBelow(Pass &pass, const Node &node) const;

    // Inline content is written into one MarkdownInlineText, each element once.
    QString inlines(const std::vector<Part> &parts, const ImageContext &context) const;
    void inlines(MarkdownInlineText &out, const std::vector<Part> &parts, const ImageContext &context) const;
    void element(MarkdownInlineText &out, const Node &node, const ImageContext &context) const;
    static QString codeSpan(const Node &node);
    void anchorLink(MarkdownInlineText &out, const Node &node, const ImageContext &context) const;
    QString image(const Node &node, const ImageContext &context) const;

    std::optional<QUrl> target(const QString *value) const;
    ImageLinks imageLinks(const Node &image, const ImageContext &context) const;
    static ImageContext childContext(const ImageContext &received, const std::optional<QUrl> &target);

    // Tables: a pipe table when the table is simple, else restricted HTML.
    QString table(const Node &node, const ImageContext &context) const;
    QString pipeTable(
        const Node &node, const std::vector<std::vector<const Node *>> &rows, const ImageContext &context) const;
    QString tableHTML(const Node &node, const ImageContext &context) const;
    void tableHTMLElement(QString &out, const Node &node, const ImageContext &context) const;

    // Shared by the two table forms and the rest of the converter.
    static bool isBlockTag(const QString &tag);
    static QString absoluteString(const QUrl &url);
    static QString collapsedWhiteSpace(QStringView text);

    QUrl m_source;
    QString m_imageLinkLabel;
};

} // namespace nvl
