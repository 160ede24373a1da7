#pragma once

#include "library/Language.h"

#include <QHash>
#include <QString>
#include <cstddef>
#include <utility>

namespace nvl {

// The key of an interface text in the bundle's "Copy.json".
//
// Keys written in code are spelled as literals, "checkIdle"_copy, and only so: a
// test reads the source tree for that spelling and checks that every such key has
// a text in every language. A key that is computed at run time (a shelf's raw name)
// is made with the explicit constructor, and its whole set is checked by a test of
// its own.
struct CopyKey
{
    QString text;

    CopyKey() = default;
    explicit CopyKey(QString key)
        : text(std::move(key))
    {
    }

    bool isEmpty() const { return text.isEmpty(); }
    bool operator==(const CopyKey &) const = default;
};

// Keys are plain ASCII names.
inline CopyKey operator""_copy(const char *key, std::size_t length)
{
    return CopyKey(QString::fromLatin1(key, qsizetype(length)));
}

// The interface texts of one language, read from the bundle's "Copy.json": one JSON
// object of language codes, each an object from key to text.
//
// A key that the language lacks (or a language with no texts at all) falls back to
// English, and a key that English lacks is shown as itself; a missing or malformed
// resource leaves every lookup showing its key. Nothing of this is an error.
struct Copy
{
    // Language code -> key -> text.
    using Table = QHash<QString, QHash<QString, QString>>;

    Language language = Language::en;

    Copy() = default;
    explicit Copy(Language language)
        : language(language)
    {
    }

    QString operator[](const CopyKey &key) const;

    // The key's text with its one "%@" replaced by `argument`. The argument is
    // inserted as it is (a "%" in it stays), and nothing else in the text is read as
    // a placeholder; a text without "%@" comes back unchanged.
    QString format(const CopyKey &key, const QString &argument) const;

    // The process-wide table, read from the bundle on the first lookup and never again.
    static const Table &values();

    // The steps behind values(), open for tests: the table of one file (empty when
    // the file is missing, unreadable, or not an object of objects of strings) and
    // the lookup with its fallbacks in a given table.
    static Table load(const QString &path);
    static QString lookup(const Table &table, Language language, const QString &key);
    static QString substitute(const QString &format, const QString &argument);

    bool operator==(const Copy &) const = default;
};

} // namespace nvl
