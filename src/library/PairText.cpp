/*
 * Turns JSON bytes into a two-level hash, language code to Chinese text to translation, and picks
 * the wording to show from it. Both loaders end in `decode`, which yields either the whole table
 * or an empty one. Lookups go through `find`, whose null result makes `pairText` fall back to
 * English, so a failed load shows as English text.
 */
#include "library/PairText.h"

#include "platform/Bundle.h"
#include "platform/Json.h"

namespace nvl {

PairTable PairTable::load(const QString &path)
{
    const std::optional<QByteArray> read = Bundle::readFile(path);
    if (!read)
        return {};
    const QByteArray &bytes = *read;
    return decode(bytes);
}

PairTable PairTable::loadBundled(const QString &name)
{
    return load(Bundle::resourcePath(name));
}

PairTable PairTable::decode(const QByteArray &bytes)
{
    PairTable table;
    try {
        const json::Object document(json::parse(bytes));
        const QJsonObject &languages = document.raw();
        for (auto language = languages.constBegin(); language != languages.constEnd(); ++language) {
            // Every member must have the shape, also those of codes that are never read:
            // a file wrong anywhere is wrong as a whole.
            const json::Object texts(language.value(), language.key());
            // Creates the inner hash even for a language object without members, so {"ja":{}}
            // gives a table that is not `isEmpty()` yet finds nothing.
            QHash<QString, QString> &entries = table.m_texts[language.key()];
            const QJsonObject &members = texts.raw();
            for (auto text = members.constBegin(); text != members.constEnd(); ++text)
                entries.insert(text.key(), json::toString(text.value(), texts.childPath(text.key())));
        }
    } catch (const json::JsonError &) {
        // Drops the languages already filled in: if "ja" decoded and "ko" then holds a number,
        // neither is kept.
        return {};
    }
    return table;
}

void PairTable::insert(Language language, const QString &zh, const QString &text)
{
    m_texts[raw(language)].insert(zh, text);
}

const QString *PairTable::find(Language language, const QString &zh) const
{
    const auto texts = m_texts.constFind(raw(language));
    if (texts == m_texts.constEnd())
        return nullptr;
    const auto text = texts->constFind(zh);
    // Points into the table's own hash, so use it before the table is changed or destroyed.
    return text == texts->constEnd() ? nullptr : &text.value();
}

QString pairText(Language language, const QString &zh, const QString &en, const PairTable &(*table)())
{
    // The empty table only satisfies the signature; `table` is not called here.
    if (language == Language::zh || language == Language::en)
        return pairText(language, zh, en, PairTable());
    return pairText(language, zh, en, table());
}

QString pairText(Language language, const QString &zh, const QString &en, const PairTable &table)
{
    switch (language) {
    case Language::zh:
        return zh;
    case Language::en:
        return en;
    case Language::ja:
    case Language::ko:
    case Language::th:
    case Language::vi:
    case Language::id:
        break;
    }
    if (const QString *text = table.find(language, zh))
        return *text;
    return en;
}

} // namespace nvl
