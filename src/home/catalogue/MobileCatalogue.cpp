#include "home/catalogue/MobileCatalogue.h"

#include "platform/Bundle.h"
#include "platform/Json.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace nvl::MobileCatalogue {

namespace {

const QString folderName = u"MobileCatalog"_s;

QList<MobileCatalogueItem> loadLanguage(const QString &resourceDirectory, Language language)
{
    if (resourceDirectory.isEmpty())
        return {};
    QFile file(resourceDirectory + u'/' + folderName + u"/catalog-"_s + raw(language) + u".json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        return decode(file.readAll());
    } catch (const json::JsonError &) {
        // An invalid file is a missing language, not a failure of the catalogue.
        return {};
    }
}

MobileCatalogueItem decodeItem(const json::Object &object)
{
    MobileCatalogueItem item;
    item.id = object.string(u"id"_s);
    item.title = object.string(u"title"_s);
    item.summary = object.string(u"summary"_s);
    item.category = object.string(u"category"_s);
    item.section = object.optionalString(u"section"_s);
    item.detail = object.optionalString(u"detail"_s);
    item.date = object.optionalString(u"date"_s);
    item.url = object.string(u"url"_s);
    item.cover = object.optionalString(u"cover"_s);
    return item;
}

// QDir::filePath returns an absolute name unchanged, so it is refused with the rest.
bool isRefusedCover(const QString &cover)
{
    return cover.contains(u"://"_s) || cover.contains(u".."_s) || cover.startsWith(u'/') || QDir::isAbsolutePath(cover);
}

} // namespace

const Cache &cache()
{
    // A function-local static is built exactly once even when several threads ask first.
    static const Cache built = load(Bundle::resourceDirectory());
    return built;
}

const QList<MobileCatalogueItem> &items(Language language)
{
    return cache().at(language);
}

Cache load(const QString &resourceDirectory)
{
    Cache loaded;
    for (const Language language : allLanguages)
        loaded.emplace(language, loadLanguage(resourceDirectory, language));
    return loaded;
}

QList<MobileCatalogueItem> decode(const QByteArray &bytes)
{
    const json::Array array(json::parse(bytes));
    QList<MobileCatalogueItem> decoded;
    decoded.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index)
        decoded.append(decodeItem(array.object(index)));
    return decoded;
}

std::optional<QImage> image(const QString &cover)
{
    return image(cover, Bundle::resourceDirectory());
}

std::optional<QImage> image(const QString &cover, const QString &resourceDirectory)
{
    if (isRefusedCover(cover) || resourceDirectory.isEmpty())
        return std::nullopt;
    QImageReader reader(QDir(resourceDirectory + u'/' + folderName).filePath(cover));
    QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

bool matches(const MobileCatalogueItem &item, const QString &query)
{
    static const QRegularExpression whiteSpace(u"\\s+"_s);
    const QStringList terms = query.split(whiteSpace, Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return true;
    const QLocale locale;
    const QString text = locale.toLower(
        QStringList {item.title, item.summary, item.section.value_or(QString()), item.detail.value_or(QString())}.join(
            u' '));
    for (const QString &term : terms) {
        if (!text.contains(locale.toLower(term)))
            return false;
    }
    return true;
}

QList<MobileCatalogueItem> skillsOf(const QList<MobileCatalogueItem> &items)
{
    QList<MobileCatalogueItem> skills;
    for (const MobileCatalogueItem &item : items) {
        if (item.category == u"Skill"_s)
            skills.append(item);
    }
    return skills;
}

QList<MobileCatalogueItem> skills(Language language)
{
    return skillsOf(items(language));
}

} // namespace nvl::MobileCatalogue
