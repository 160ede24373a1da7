#pragma once

#include "platform/Url.h"
#include "skills/SkillLink.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace nvl {

// A skill page reduced to its text blocks (title, headings, paragraphs, list items in
// page order) and the address of its PDF manual, for offline reading.
struct SkillBody
{
    // The largest page accepted: the download limit of a skill page and the parser's own.
    static constexpr qint64 maxHTML = 0x200000; // 2 MiB

    // The page elements h1, h2, h3, p and li.
    enum class Kind { title, heading, subheading, paragraph, item };

    struct Block
    {
        Kind kind = Kind::paragraph;
        QString text;

        bool operator==(const Block &) const = default;

        // {"kind": raw value, "text": text}; an unknown kind fails with json::JsonError.
        QJsonObject toJson() const;
        static Block fromJson(const QJsonValue &value);
    };

    SkillLink link;
    QList<Block> blocks;
    std::optional<Url> manualURL; // absolute

    bool operator==(const SkillBody &) const = default;

    // The text of the first title block, or empty.
    QString title() const;

    // Reads the website's skill page template. The page must be at most maxHTML bytes of
    // UTF-8, name `link`'s URL exactly in its canonical link, hold its content in a main
    // element marked data-skills-root with the skill's introduction (id="skill-intro"),
    // and yield a title and a paragraph; its manual section may offer at most one
    // allowed manual, and exactly one when the page marks the manual available. Any
    // broken rule refuses the whole page with UpdateError::invalid. Keeps no state.
    static SkillBody parse(const QByteArray &html, const SkillLink &link);

    // Group 1 of the first match of the main content expression
    // "<main\b[^>]*\bdata-skills-root\b[^>]*>([\s\S]*?)</main>" in `page` (matched without
    // regard to case), or nothing; found in time linear in the page.
    static std::optional<QString> mainContent(const QString &page);
    // The same for the manual section expression
    // "<section\b[^>]*\bid=["']manual["'][^>]*>([\s\S]*?)</section>" in the main content.
    static std::optional<QString> manualSection(const QString &main);

    // {"link", "blocks", "manualURL" only when present}; fails with json::JsonError.
    QJsonObject toJson() const;
    static SkillBody fromJson(const QJsonValue &value);

private:
    // One entry per non-overlapping match of `pattern` in `text`, in text order: the
    // texts of the capture groups 1, 2, ... that took part in the match.
    static QList<QStringList> captures(const QRegularExpression &pattern, const QString &text);
};

// "title", "heading", "subheading", "paragraph", "item".
QString raw(SkillBody::Kind kind);
// Exact, case-sensitive match of the raw value.
std::optional<SkillBody::Kind> skillKindFromRaw(QStringView text);

} // namespace nvl
