#pragma once

#include "library/Language.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace nvl {

// Translations of interface words that are written where they are used as a Chinese
// and English pair: for each language code, the translation of each Chinese text,
// keyed by that exact text.
class PairTable
{
public:
    PairTable() = default;

    // The table of a JSON file: an object whose members are language codes, each an
    // object of string members keyed by the Chinese text. A missing or unreadable file,
    // a JSON error or any other shape gives the empty table; nothing is reported.
    static PairTable load(const QString &path);
    // The same for a file of the bundle, e.g. "Dashboard/ui-translations.json".
    static PairTable loadBundled(const QString &name);
    // The same for the bytes of such a file.
    static PairTable decode(const QByteArray &bytes);

    void insert(Language language, const QString &zh, const QString &text);
    // The translation of `zh` in `language`, or null when the table has none. An entry
    // that is present and empty is found (and shows as empty).
    const QString *find(Language language, const QString &zh) const;
    bool isEmpty() const { return m_texts.isEmpty(); }

private:
    QHash<QString, QHash<QString, QString>> m_texts;
};

// The one rule for a Chinese and English pair: the Chinese text for zh, the English
// text for en, and for the other five languages the table's translation of the
// Chinese text, else the English text. The table's zh and en members are never read.
QString pairText(Language language, const QString &zh, const QString &en, const PairTable &table);
// The same rule over a table that is asked for only when a language other than zh
// and en needs it, so that a table loaded on first use is not loaded for those two.
QString pairText(Language language, const QString &zh, const QString &en, const PairTable &(*table)());

} // namespace nvl
