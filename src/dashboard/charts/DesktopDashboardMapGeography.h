#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringView>
#include <optional>

namespace nvl {

struct DesktopDashboardMapLayout;

// The world map's geometry, read from the bundle's "Dashboard/dashboard-world-geometry.json":
// the regions with their anchor points, an alias table from lookup keys to region ids, and
// the land outlines. Decoded once into plain lists of numbers, so nothing walks JSON while
// the map is painted; never changed afterwards.
struct DesktopDashboardMapGeography
{
    // [longitude, latitude] in degrees. Kept with the length the file gives: a point of
    // another length still locates its region but is never projected.
    using Point = QList<double>;
    using Ring = QList<Point>;
    using Polygon = QList<Ring>;

    struct Region
    {
        QString id;
        // The region's code, which names it in other languages; none when absent or null.
        std::optional<QString> code;
        // The anchor point of the region's ring; none when absent or null.
        std::optional<Point> point;
        // True when the point stands for the whole region rather than a located place.
        bool representative = false;

        friend bool operator==(const Region &, const Region &) = default;
    };

    QList<Region> regions;
    // Lookup key (see key()) to region id.
    QHash<QString, QString> aliases;
    QList<Polygon> boundaries;

    // The geometry of a file's bytes; none when they are not UTF-8 JSON of the file's
    // shape. Other members are ignored. A repeated region id keeps its first region.
    static std::optional<DesktopDashboardMapGeography> decode(const QByteArray &bytes);
    // The bundle's geometry, read on first use from any thread and kept for the process;
    // empty (no regions, aliases or outlines) when the file is missing or malformed.
    static const DesktopDashboardMapGeography &shared();
    // shared()'s regions by id, built on first use.
    static const QHash<QString, Region> &byID();

    // The regions by id; of a repeated id, the first.
    QHash<QString, Region> index() const;

    // The lookup key of a country name or code: compatibility decomposition (NFKD), full
    // lower-casing, then only a–z, 0–9 and the ideographs U+3400…U+9FFF kept. So
    // "Côte d'Ivoire" gives "cotedivoire" and a full-width "ＵＳ" gives "us".
    static QString key(QStringView text);
    // Appends key(text) to `key`: the report reuses one buffer for all its lookups.
    static void appendKey(QStringView text, QString &key);
    // Writes key(text) to `out`, which has room for text.size() units, and returns its
    // length, when the text holds only ASCII and the ideographs U+3400…U+9FFF: NFKD leaves
    // such a text as it is, so its key is found in one pass without the Unicode tables.
    // Otherwise −1, with `out` overwritten.
    static qsizetype writePlainKey(QStringView text, char16_t *out);
    // appendKey() through NFKD, for a text writePlainKey() refuses: of a whole text, which
    // is then decomposed without a copy first.
    static void appendDecomposedKey(const QString &text, QString &key);

    // All land outlines in canvas points, each ring a closed subpath; filled odd-even, so
    // holes (lakes, enclaves) stay open. A ring whose first point is not [longitude,
    // latitude] is left out; a later malformed point is skipped alone.
    QPainterPath outline(const DesktopDashboardMapLayout &layout) const;

    friend bool operator==(const DesktopDashboardMapGeography &, const DesktopDashboardMapGeography &) = default;
};

} // namespace nvl
