#include "model/Copy.h"

#include "platform/Bundle.h"
#include "platform/Json.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

const QString placeholder = u"%@"_s;

// Language code -> key -> text, or JsonError for any other shape.
Copy::Table decodeTable(const QByteArray &bytes)
{
    const json::Object document(json::parse(bytes));
    Copy::Table table;
    const QJsonObject &languages = document.raw();
    for (auto language = languages.constBegin(); language != languages.constEnd(); ++language) {
        const json::Object texts(language.value(), language.key());
        QHash<QString, QString> &entries = table[language.key()];
        const QJsonObject &members = texts.raw();
        for (auto text = members.constBegin(); text != members.constEnd(); ++text)
            entries.insert(text.key(), json::toString(text.value(), texts.childPath(text.key())));
    }
    return table;
}

// The text of `key` in one language's map, when that map has any texts at all.
const QString *textIn(const Copy::Table &table, const QString &code, const QString &key)
{
    const auto texts = table.constFind(code);
    if (texts == table.constEnd() || texts->isEmpty())
        return nullptr;
    const auto text = texts->constFind(key);
    return text == texts->constEnd() ? nullptr : &text.value();
}

} // namespace

QString Copy::operator[](const CopyKey &key) const
{
    return lookup(values(), language, key.text);
}

QString Copy::format(const CopyKey &key, const QString &argument) const
{
    return substitute((*this)[key], argument);
}

const Copy::Table &Copy::values()
{
    // A function-local static: the first lookup reads the file once, even when two
    // threads make it at the same time.
    static const Table table = load(Bundle::resourcePath(u"Copy.json"_s));
    return table;
}

Copy::Table Copy::load(const QString &path)
{
    // A missing or broken table is not an error: the interface then shows keys.
    const std::optional<QByteArray> read = Bundle::readFile(path);
    if (!read)
        return {};
    const QByteArray &bytes = *read;
    try {
        return decodeTable(bytes);
    } catch (const json::JsonError &) {
        return {};
    }
}

QString Copy::lookup(const Table &table, Language language, const QString &key)
{
    if (const QString *text = textIn(table, raw(language), key))
        return *text;
    if (const QString *text = textIn(table, u"en"_s, key))
        return *text;
    return key;
}

QString Copy::substitute(const QString &format, const QString &argument)
{
    // Texts carry exactly one "%@". Replacing it by hand keeps every other "%" in the
    // text and in the argument as it is; nothing here goes through printf.
    const qsizetype at = format.indexOf(placeholder);
    if (at < 0)
        return format;
    return format.first(at) + argument + format.sliced(at + placeholder.size());
}

} // namespace nvl
