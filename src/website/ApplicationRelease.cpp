/*
 * Reads an application release from JSON, checks its written form and decides whether it suits an
 * installation. fromJson() does not call valid(), so a parsed release can still hold malformed
 * numbers until valid() is asked. isNewer() and compatible() compare numbers taken from the texts,
 * not the texts themselves.
 */
#include "website/ApplicationRelease.h"

#include "platform/Json.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// `count` (or, when `optionalLast`, one fewer) ASCII numbers of 1 to `maxDigits`
// digits joined by ".", and nothing else.
bool isDottedNumbers(QStringView text, qsizetype count, bool optionalLast, qsizetype maxDigits)
{
    // split() keeps empty pieces: "1..2" gives "1", "" and "2", so its count of three fits and
    // only the test for empty pieces refuses it.
    const QList<QStringView> pieces = text.split(u'.');
    if (pieces.size() != count && !(optionalLast && pieces.size() == count - 1))
        return false;
    return std::all_of(pieces.cbegin(), pieces.cend(), [maxDigits](QStringView piece) {
        return !piece.isEmpty() && piece.size() <= maxDigits
            && std::all_of(piece.cbegin(), piece.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    });
}

std::optional<QMap<QString, QString>> textsFromJson(const std::optional<json::Object> &object)
{
    if (!object)
        return std::nullopt;
    QMap<QString, QString> texts;
    for (const QString &key : object->keys())
        texts.insert(key, object->string(key));
    return texts;
}

} // namespace

QString ApplicationRelease::id() const
{
    // valid() refuses a build of 0, so the 0 written for a missing build cannot match a valid
    // release that has one.
    return version + u':' + QString::number(build.value_or(0));
}

bool ApplicationRelease::valid() const
{
    return isDottedNumbers(version, 3, false, 4) && isDottedNumbers(minimumMacOS, 3, true, 2) && (!build || *build > 0)
        && download.valid(u"dmg", maxDownloadBytes);
}

bool ApplicationRelease::isNewer(const QString &installedVersion, qint64 installedBuild) const
{
    // installedVersion plays no part here: installed build 57 is older than build 58 whatever the
    // versions say.
    if (build)
        return installedBuild < *build;
    return numbers(installedVersion) < numbers(version);
}

bool ApplicationRelease::compatible(const SystemDescription &system) const
{
    if (!system.isMacOS)
        return false;
    std::vector<qint64> required = numbers(minimumMacOS).numbers;
    if (required.size() != 2 && required.size() != 3)
        return false;
    // Padding lets a two-number minimum meet the three system numbers: 13.5 becomes 13.5.0, which
    // a system at 13.5.0 satisfies.
    required.resize(3, 0);
    return !(AppVersion {{system.major, system.minor, system.patch}} < AppVersion {required});
}

ApplicationRelease ApplicationRelease::fromJson(const QJsonValue &value, const QString &path)
{
    const json::Object object(value, path);
    ApplicationRelease release;
    release.version = object.string(u"version"_s);
    release.build = object.optionalInteger(u"build"_s);
    release.minimumMacOS = object.string(u"minimumMacOS"_s);
    const json::Object download = object.object(u"download"_s);
    release.download = UpdatePayload::fromJson(download.raw(), download.path());
    release.notes = textsFromJson(object.optionalObject(u"notes"_s));
    return release;
}

} // namespace nvl
