#include "dashboard/charts/DesktopDashboardMapGeography.h"

#include "dashboard/charts/DesktopDashboardMapLayout.h"
#include "platform/Bundle.h"
#include "platform/Json.h"
#include "platform/UnicodeNormalizer.h"

#include <QFile>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

DesktopDashboardMapGeography::Point decodePoint(const json::Array &numbers)
{
    DesktopDashboardMapGeography::Point point;
    point.reserve(numbers.size());
    for (qsizetype index = 0; index < numbers.size(); ++index)
        point.append(numbers.number(index));
    return point;
}

DesktopDashboardMapGeography::Region decodeRegion(const json::Object &object)
{
    DesktopDashboardMapGeography::Region region;
    region.id = object.string(u"id"_s);
    region.code = object.optionalString(u"code"_s);
    if (const std::optional<json::Array> point = object.optionalArray(u"point"_s))
        region.point = decodePoint(*point);
    region.representative = object.boolean(u"representative"_s);
    return region;
}

DesktopDashboardMapGeography::Polygon decodePolygon(const json::Array &rings)
{
    DesktopDashboardMapGeography::Polygon polygon;
    polygon.reserve(rings.size());
    for (qsizetype ringIndex = 0; ringIndex < rings.size(); ++ringIndex) {
        const json::Array points = rings.array(ringIndex);
        DesktopDashboardMapGeography::Ring ring;
        ring.reserve(points.size());
        for (qsizetype pointIndex = 0; pointIndex < points.size(); ++pointIndex)
            ring.append(decodePoint(points.array(pointIndex)));
        polygon.append(std::move(ring));
    }
    return polygon;
}

bool isTwoNumbers(const DesktopDashboardMapGeography::Point &point)
{
    return point.size() == 2;
}

} // namespace

std::optional<DesktopDashboardMapGeography> DesktopDashboardMapGeography::decode(const QByteArray &bytes)
{
    DesktopDashboardMapGeography geography;
    try {
        const json::Object document(json::parse(bytes));
        const json::Array regions = document.array(u"regions"_s);
        const json::Object aliases = document.object(u"aliases"_s);
        const json::Array boundaries = document.array(u"boundaries"_s);

        QSet<QString> ids;
        for (qsizetype index = 0; index < regions.size(); ++index) {
            Region region = decodeRegion(regions.object(index));
            // A repeated id makes the file malformed; the first region stays, so that the
            // list and the index agree.
            if (ids.contains(region.id))
                continue;
            ids.insert(region.id);
            geography.regions.append(std::move(region));
        }
        const QJsonObject &members = aliases.raw();
        geography.aliases.reserve(members.size());
        for (auto member = members.constBegin(); member != members.constEnd(); ++member)
            geography.aliases.insert(member.key(), json::toString(member.value(), aliases.childPath(member.key())));
        geography.boundaries.reserve(boundaries.size());
        for (qsizetype index = 0; index < boundaries.size(); ++index)
            geography.boundaries.append(decodePolygon(boundaries.array(index)));
    } catch (const json::JsonError &) {
        return std::nullopt;
    }
    return geography;
}

const DesktopDashboardMapGeography &DesktopDashboardMapGeography::shared()
{
    // A function-local static: read once, even when two threads ask at the same time.
    static const DesktopDashboardMapGeography geography = [] {
        QFile file(Bundle::resourcePath(u"Dashboard/dashboard-world-geometry.json"_s));
        if (!file.open(QIODevice::ReadOnly))
            return DesktopDashboardMapGeography {};
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return DesktopDashboardMapGeography {};
        return decode(bytes).value_or(DesktopDashboardMapGeography {});
    }();
    return geography;
}

const QHash<QString, DesktopDashboardMapGeography::Region> &DesktopDashboardMapGeography::byID()
{
    static const QHash<QString, Region> regions = shared().index();
    return regions;
}

QHash<QString, DesktopDashboardMapGeography::Region> DesktopDashboardMapGeography::index() const
{
    QHash<QString, Region> byID;
    byID.reserve(regions.size());
    for (const Region &region : regions) {
        if (!byID.contains(region.id))
            byID.insert(region.id, region);
    }
    return byID;
}

QString DesktopDashboardMapGeography::key(QStringView text)
{
    QString key;
    appendKey(text, key);
    return key;
}

namespace {

// Appends the key of `units`, a text NFKD leaves as it is, to `key`. Lower-casing comes
// after the decomposition: "Ⅻ" decomposes to "XII" and only then becomes "xii".
// Lower-casing, not case folding, so "ß" stays "ß" and is dropped. Code point by code
// point: the one full lower-case mapping of more than one code point (U+0130) is
// decomposed by NFKD already, so this equals QString::toLower().
void appendKeyOfDecomposed(QStringView units, QString &key)
{
    // A key is never longer than its decomposed text: write in place, then cut.
    const qsizetype start = key.size();
    key.resize(start + units.size());
    char16_t *out = reinterpret_cast<char16_t *>(key.data()) + start;
    const qsizetype length = units.size();
    for (qsizetype index = 0; index < length; ++index) {
        char32_t c = units[index].unicode();
        if (c < 0x80) {
            if (c >= U'A' && c <= U'Z')
                c += U'a' - U'A';
        } else if (c < 0x3400 || c > 0x9FFF) {
            // The ideographs have no lower case; anything else may.
            if (QChar::isHighSurrogate(c) && index + 1 < length && units[index + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), units[++index].unicode());
            c = QChar::toLower(c);
        }
        if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || (c >= 0x3400 && c <= 0x9FFF))
            *out++ = char16_t(c);
    }
    key.truncate(out - reinterpret_cast<char16_t *>(key.data()));
}

} // namespace

qsizetype DesktopDashboardMapGeography::writePlainKey(QStringView text, char16_t *out)
{
    // ASCII and the CJK ideographs U+3400…U+9FFF have no decomposition and sort first
    // among combining marks (class 0), and only ASCII has upper case: the common case of
    // codes, English and Chinese names skips the Unicode tables.
    char16_t *const start = out;
    for (const QChar unit : text) {
        char16_t c = unit.unicode();
        if (c < 0x80) {
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
                *out++ = c;
        } else if (c >= 0x3400 && c <= 0x9FFF) {
            *out++ = c;
        } else {
            return -1;
        }
    }
    return out - start;
}

void DesktopDashboardMapGeography::appendKey(QStringView text, QString &key)
{
    const qsizetype start = key.size();
    key.resize(start + text.size());
    const qsizetype length = writePlainKey(text, reinterpret_cast<char16_t *>(key.data()) + start);
    key.truncate(start + std::max<qsizetype>(0, length));
    if (length < 0)
        appendKeyOfDecomposed(UnicodeNormalizer::normalized(text.toString(), QString::NormalizationForm_KD), key);
}

void DesktopDashboardMapGeography::appendDecomposedKey(const QString &text, QString &key)
{
    appendKeyOfDecomposed(UnicodeNormalizer::normalized(text, QString::NormalizationForm_KD), key);
}

QPainterPath DesktopDashboardMapGeography::outline(const DesktopDashboardMapLayout &layout) const
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const Polygon &polygon : boundaries) {
        for (const Ring &ring : polygon) {
            if (ring.isEmpty() || !isTwoNumbers(ring.first()))
                continue;
            path.moveTo(layout.project(ring.first()[0], ring.first()[1]));
            for (qsizetype index = 1; index < ring.size(); ++index) {
                const Point &point = ring[index];
                if (isTwoNumbers(point))
                    path.lineTo(layout.project(point[0], point[1]));
            }
            path.closeSubpath();
        }
    }
    return path;
}

} // namespace nvl
