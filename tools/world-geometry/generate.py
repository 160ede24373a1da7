#!/usr/bin/env python3
"""Writes the world map's geometry, resources/Dashboard/dashboard-world-geometry.json.

Run by hand; the output is committed. Standard library only. The sources are two Debian
packages, downloaded with apt-get into a temporary folder and unpacked with dpkg-deb,
never installed:

- python3-geopandas: Natural Earth's 1:110m countries ("naturalearth_lowres") and
  populated places ("naturalearth_cities"), public domain;
- iso-codes: the ISO 3166-1 codes and names with their Chinese translations (LGPL-2.1+).

The output is deterministic for the same package versions, which it checks and records in
its "sources" member: regions sorted by id, aliases sorted by key, coordinates rounded to
two decimals, repeated consecutive points dropped.

    tools/world-geometry/generate.py [output.json]
"""

import gettext
import json
import os
import struct
import subprocess
import sys
import tempfile
import unicodedata

VERSIONS = {"python3-geopandas": "0.12.2-1", "iso-codes": "4.15.0-1"}

GEOPANDAS_DATASETS = "usr/lib/python3/dist-packages/geopandas/datasets"
ISO_CODES_JSON = "usr/share/iso-codes/json/iso_3166-1.json"
ISO_CODES_CATALOGUE = "usr/share/locale/{locale}/LC_MESSAGES/iso_3166-1.mo"
CHINESE_CATALOGUES = ("zh_CN", "zh_TW", "zh_HK")

# Natural Earth features without an ISO 3166-1 code of their own: Kosovo is XK (the code
# the analytics data uses); the two others keep their land in the outline but name no region.
FEATURE_CODES = {"Kosovo": "XK"}
FEATURES_WITHOUT_REGION = {"N. Cyprus", "Somaliland"}
LEFT_OUT = {"Antarctica"}

# Capitals, by their name in naturalearth_cities, of the codes without a feature of their
# own (small islands and city states); their points are located places, not representative.
CAPITALS = {
    "AD": "Andorra", "AG": "Saint John's", "BB": "Bridgetown", "BH": "Manama",
    "DM": "Roseau", "FM": "Palikir", "GD": "Saint George's", "HK": "Hong Kong",
    "KI": "Tarawa", "KM": "Moroni", "KN": "Basseterre", "LC": "Castries",
    "LI": "Vaduz", "MC": "Monaco", "MH": "Majuro", "MT": "Valletta",
    "MU": "Port Louis", "MV": "Malé", "PW": "Melekeok",
    "SC": "Victoria", "SG": "Singapore", "SM": "San Marino", "ST": "São Tomé",
    "TO": "Nuku'alofa", "TV": "Funafuti", "VA": "Vatican City", "VC": "Kingstown",
    "WS": "Apia", "CV": "Praia",
}
# Places naturalearth_cities does not have: Macao.
HAND_POINTS = {"MO": (113.55, 22.19)}

# Spellings the analytics data uses that neither source has.
HAND_ALIASES = {
    "Myanmar (Burma)": "MM",
    "Congo - Kinshasa": "CD",
    "Congo - Brazzaville": "CG",
    "梵蒂冈": "VA",
    "Cape Verde": "CV",
    "Macau": "MO",
    "St. Kitts & Nevis": "KN",
    "St. Lucia": "LC",
    "St. Vincent & Grenadines": "VC",
    "Bosnia & Herzegovina": "BA",
    "Trinidad & Tobago": "TT",
    "Antigua & Barbuda": "AG",
    "Turks & Caicos Islands": "TC",
    "U.S. Virgin Islands": "VI",
}

# The catch-all rows of the analytics data; no alias may place them.
UNLOCATED_NAMES = ("其他地区", "未知", "(not set)")


def fail(message):
    sys.exit(f"world-geometry: {message}")


def key(text):
    """The lookup key, as DesktopDashboardMapGeography::key makes it."""
    lowered = unicodedata.normalize("NFKD", text).lower()
    return "".join(c for c in lowered if "a" <= c <= "z" or "0" <= c <= "9" or "\u3400" <= c <= "\u9fff")


# Fetching ------------------------------------------------------------------------------

def fetch(folder):
    subprocess.run(["apt-get", "download", *VERSIONS], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    for package, expected in VERSIONS.items():
        archives = [name for name in os.listdir(folder) if name.startswith(package + "_") and name.endswith(".deb")]
        if len(archives) != 1:
            fail(f"expected one archive of {package}, found {archives}")
        archive = os.path.join(folder, archives[0])
        version = subprocess.run(["dpkg-deb", "-f", archive, "Version"], check=True, capture_output=True,
                                 text=True).stdout.strip()
        if version != expected:
            fail(f"{package} is {version}, the generator is written for {expected}")
        subprocess.run(["dpkg-deb", "-x", archive, os.path.join(folder, "root")], check=True)
    return os.path.join(folder, "root")


# Shapes --------------------------------------------------------------------------------

def read_dbf(path, encoding):
    data = open(path, "rb").read()
    count = struct.unpack("<I", data[4:8])[0]
    header_length, record_length = struct.unpack("<HH", data[8:12])
    fields = []
    offset = 32
    while data[offset] != 0x0D:
        name = data[offset:offset + 11].split(b"\0")[0].decode("ascii")
        fields.append((name, data[offset + 16]))
        offset += 32
    records = []
    for index in range(count):
        record = data[header_length + index * record_length:header_length + (index + 1) * record_length]
        position = 1  # the deletion flag
        values = {}
        for name, length in fields:
            values[name] = record[position:position + length].decode(encoding).strip()
            position += length
        records.append(values)
    return records


def read_shp(path):
    """The shapes of a .shp file: a list of rings (lists of (x, y)) per record for
    polygons, a single (x, y) per record for points."""
    data = open(path, "rb").read()
    offset = 100
    shapes = []
    while offset < len(data):
        length = struct.unpack(">I", data[offset + 4:offset + 8])[0] * 2
        content = data[offset + 8:offset + 8 + length]
        shape_type = struct.unpack("<i", content[:4])[0]
        if shape_type == 1:
            shapes.append(struct.unpack("<2d", content[4:20]))
        elif shape_type == 5:
            parts_count, points_count = struct.unpack("<2i", content[36:44])
            parts = list(struct.unpack(f"<{parts_count}i", content[44:44 + 4 * parts_count]))
            base = 44 + 4 * parts_count
            points = [struct.unpack("<2d", content[base + 16 * i:base + 16 * (i + 1)]) for i in range(points_count)]
            parts.append(points_count)
            shapes.append([points[parts[i]:parts[i + 1]] for i in range(parts_count)])
        else:
            fail(f"unexpected shape type {shape_type} in {path}")
        offset += 8 + length
    return shapes


def rounded(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return 0.0 if text in ("-0", "0") else float(text)


def round_ring(ring):
    points = []
    for x, y in ring:
        point = (rounded(x), rounded(y))
        if not points or points[-1] != point:
            points.append(point)
    # The path closes every ring itself.
    while len(points) > 1 and points[-1] == points[0]:
        points.pop()
    return points


def signed_area(ring):
    return sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1])) / 2


def contains(rings, point):
    """Odd-even: is the point inside an odd number of the rings?"""
    x, y = point
    inside = False
    for ring in rings:
        for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1]):
            if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                inside = not inside
    return inside


def polygons_of(rings):
    """Shapefile rings to polygons: a clockwise ring starts a polygon, a counter-clockwise
    one is a hole of the polygon whose outer ring holds it."""
    polygons = []
    for ring in rings:
        if len(ring) < 3:
            continue
        if signed_area(ring) <= 0 or not polygons:
            polygons.append([ring])
            continue
        holder = next((polygon for polygon in polygons if contains([polygon[0]], ring[0])), polygons[-1])
        holder.append(ring)
    return polygons


def interior_point(ring, land):
    """A point inside `ring` and on land: on a few horizontal lines across the ring, the
    middle of the widest stretch between two crossings, checked after rounding."""
    ys = [y for _, y in ring]
    low, high = min(ys), max(ys)
    best = None
    for step in range(1, 20):
        y = low + (high - low) * step / 20
        crossings = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                           for (x0, y0), (x1, y1) in zip(ring, ring[1:] + ring[:1]) if (y0 > y) != (y1 > y))
        for left, right in zip(crossings[0::2], crossings[1::2]):
            point = (rounded((left + right) / 2), rounded(y))
            if (best is None or right - left > best[0]) and contains(land, point):
                best = (right - left, point)
    if best is None:
        fail("no point inside a ring")
    return best[1]


# Regions and aliases -------------------------------------------------------------------

def main():
    repository = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(repository, "resources", "Dashboard",
                                                                 "dashboard-world-geometry.json")
    with tempfile.TemporaryDirectory() as folder:
        root = fetch(folder)
        datasets = os.path.join(root, GEOPANDAS_DATASETS)
        countries = read_dbf(os.path.join(datasets, "naturalearth_lowres", "naturalearth_lowres.dbf"), "iso-8859-1")
        shapes = read_shp(os.path.join(datasets, "naturalearth_lowres", "naturalearth_lowres.shp"))
        cities = read_dbf(os.path.join(datasets, "naturalearth_cities", "naturalearth_cities.dbf"), "iso-8859-1")
        places = read_shp(os.path.join(datasets, "naturalearth_cities", "naturalearth_cities.shp"))
        iso = json.load(open(os.path.join(root, ISO_CODES_JSON), encoding="utf-8"))["3166-1"]
        catalogues = []
        for locale in CHINESE_CATALOGUES:
            with open(os.path.join(root, ISO_CODES_CATALOGUE.format(locale=locale)), "rb") as file:
                catalogues.append(gettext.GNUTranslations(file))

    if len(countries) != 177 or len(shapes) != 177:
        fail(f"expected 177 features, found {len(countries)}")
    by_alpha3 = {entry["alpha_3"]: entry["alpha_2"] for entry in iso}
    codes = sorted({entry["alpha_2"] for entry in iso} | {"XK"})

    boundaries = []
    feature_of = {}
    for country, rings in zip(countries, shapes):
        name = country["name"]
        if name in LEFT_OUT:
            continue
        polygons = polygons_of([round_ring(ring) for ring in rings])
        boundaries.extend(polygons)
        if name in FEATURES_WITHOUT_REGION:
            continue
        code = FEATURE_CODES.get(name) or by_alpha3.get(country["iso_a3"])
        if code is None:
            fail(f"feature {name} ({country['iso_a3']}) has no ISO 3166-1 code")
        if code in feature_of:
            fail(f"two features for {code}")
        feature_of[code] = (name, polygons)
    land = [ring for polygon in boundaries for ring in polygon]
    for code in CAPITALS:
        if code in feature_of:
            fail(f"{code} has a feature and a capital")

    city_points = {}
    for city, place in zip(cities, places):
        city_points.setdefault(city["name"], place)

    regions = []
    for code in codes:
        region = {"id": code, "code": code, "point": None, "representative": False}
        if code in feature_of:
            # Outer rings run clockwise, so their signed areas are negative: compare sizes.
            largest = max((ring for polygon in feature_of[code][1] for ring in polygon[:1]),
                          key=lambda ring: abs(signed_area(ring)))
            region["point"] = list(interior_point(largest, land))
            region["representative"] = True
        elif code in HAND_POINTS:
            region["point"] = list(HAND_POINTS[code])
        elif code in CAPITALS:
            if CAPITALS[code] not in city_points:
                fail(f"no city {CAPITALS[code]} for {code}")
            x, y = city_points[CAPITALS[code]]
            region["point"] = [rounded(x), rounded(y)]
        regions.append(region)

    aliases = {}

    def alias(text, code):
        k = key(text)
        if not k:
            fail(f"the name {text!r} of {code} has an empty key")
        if aliases.setdefault(k, code) != code:
            fail(f"the key {k!r} ({text!r}) names both {aliases[k]} and {code}")

    names_of = {}
    for entry in iso:
        code = entry["alpha_2"]
        alias(code, code)
        alias(entry["alpha_3"], code)
        names = [entry[field] for field in ("name", "common_name", "official_name") if field in entry]
        names_of[code] = names
        for name in names:
            alias(name, code)
            for catalogue in catalogues:
                translated = catalogue.gettext(name)
                if translated != name:
                    alias(translated, code)
    alias("XK", "XK")
    alias("Kosovo", "XK")
    for code, (name, _) in feature_of.items():
        alias(name, code)
    for text, code in HAND_ALIASES.items():
        # The hand list holds only what the sources lack.
        if key(text) in aliases:
            fail(f"the hand alias {text!r} is already known")
        alias(text, code)

    ids = {region["id"] for region in regions}
    for k, code in aliases.items():
        if code not in ids:
            fail(f"the alias {k!r} names no region ({code})")
    for name in UNLOCATED_NAMES:
        if key(name) in aliases:
            fail(f"an alias places {name!r}")

    write(output, regions, aliases, boundaries)
    located = sum(1 for region in regions if region["point"])
    print(f"{output}: {len(regions)} regions ({located} with a point), {len(aliases)} aliases, "
          f"{len(boundaries)} polygons, {os.path.getsize(output)} bytes")


def number(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def write(path, regions, aliases, boundaries):
    """One region, alias and polygon a line, so that a new version reads as a diff."""
    def point(p):
        return "[" + ",".join(number(v) for v in p) + "]"

    lines = ['{"sources":' + json.dumps(VERSIONS, sort_keys=True, separators=(",", ":")) + ",", '"regions":[']
    region_lines = []
    for region in sorted(regions, key=lambda r: r["id"]):
        text = '{"id":' + json.dumps(region["id"]) + ',"code":' + json.dumps(region["code"])
        text += ',"point":' + (point(region["point"]) if region["point"] else "null")
        text += ',"representative":' + ("true" if region["representative"] else "false") + "}"
        region_lines.append(text)
    lines.append(",\n".join(region_lines))
    lines.append('],\n"aliases":{')
    lines.append(",\n".join(json.dumps(k, ensure_ascii=False) + ":" + json.dumps(v)
                            for k, v in sorted(aliases.items())))
    lines.append('},\n"boundaries":[')
    lines.append(",\n".join("[" + ",".join("[" + ",".join(point(p) for p in ring) + "]" for ring in polygon) + "]"
                            for polygon in boundaries))
    lines.append("]}")
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
