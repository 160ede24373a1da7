/*
 * Checks how image data for a reader is turned into a snapshot, and how a snapshot or a web
 * address becomes a destination with an id. The tests follow that path: the verdict on a root
 * element, the check of a whole SVG document, the choices made by ReaderImageSnapshot::make, and
 * finally ReaderDestination wrapping the result. Larger tests walk a table of named cases, and
 * SCOPED_TRACE adds the case name to a failure message. The tests share only constants and helpers
 * that build fresh documents, bytes and addresses, so their order does not matter.
 */
#include "QtPrinting.h"
#include "library/ReaderDestination.h"
#include "library/ReaderImageSnapshot.h"
#include "library/SVGSource.h"
#include "library/Site.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace nvl;

namespace {

// The tables below expect an exact match on this type: "image/svg", an upper-case spelling and a
// trailing charset parameter all count as not SVG.
const QString svgMime = u"image/svg+xml"_s;
const QString pngMime = u"image/png"_s;

// A small, valid drawing; `marker` tells two valid documents apart.
QByteArray svgDocument(const char *marker = "a")
{
    // The marker goes unescaped into the id attribute, so it must not contain quotes, ampersands
    // or angle brackets, or the document stops being well-formed.
    return QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\"><rect id=\"") + marker
        + "\" width=\"4\" height=\"4\"/></svg>";
}

QByteArray pngBytes()
{
    // The explicit length is needed because the data contains NUL bytes: without it the array
    // would end after the 8 signature bytes. The 16 bytes are the signature, a 4-byte chunk length
    // and the chunk name, enough to be told apart from a drawing but not a decodable picture.
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

// A document of exactly `size` bytes: the root's content is padded with `unit`
// (ASCII or a multi-byte character) and spaces, so it stays well-formed.
QByteArray svgOfSize(qsizetype size, const QByteArray &unit = " ")
{
    const QByteArray open = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
    const QByteArray close = "</svg>";
    QByteArray padding;
    // The two tags take 40 and 6 bytes, so 5,242,880 bytes leave room for 5,242,834 bytes of
    // padding. The requested size must be at least 46, or the room becomes negative.
    const qsizetype room = size - open.size() - close.size();
    padding.reserve(room);
    // Only whole units are added, so a multi-byte character is never split into invalid UTF-8. The
    // unit must not be empty, since the loop advances by its size.
    while (padding.size() + unit.size() <= room)
        padding += unit;
    // Spaces fill what is too short for another unit. With the 3-byte "图" and 5,242,834 bytes of
    // room, 1,747,611 characters take 5,242,833 bytes and one space makes up the exact size.
    padding += QByteArray(room - padding.size(), ' ');
    return open + padding + close;
}

std::string printable(const QByteArray &bytes)
{
    // Keeps the 5 MiB cases from flooding a failure message. The cut counts bytes and may fall
    // inside a multi-byte character, which matters only for display.
    return bytes.size() > 200 ? bytes.left(200).toStdString() + "… (" + std::to_string(bytes.size()) + " bytes)"
                              : bytes.toStdString();
}

Url official(const QString &path)
{
    // The path must bring its own leading slash. The host comes from websiteHost(), so the
    // expectations follow the configured site instead of repeating its name.
    return Url(u"https://"_s + websiteHost() + path);
}

} // namespace

TEST(SVGSource, StartsWithNothingChecked)
{
    const SVGSource source;
    // Before any element arrives both answers are false. A false isSVG() therefore means
    // "rejected" only once checkedRoot() is true.
    EXPECT_FALSE(source.checkedRoot());
    EXPECT_FALSE(source.isSVG());
}

TEST(SVGSource, OnlyTheFirstElementDecides)
{
    const QStringView ns = SVGSource::svgNamespace;
    struct Element
    {
        // Both views point at text held elsewhere, which must outlive the table. An empty
        // namespaceUri stands for an element that has no namespace.
        QStringView localName;
        QStringView namespaceUri;
    };
    struct Case
    {
        const char *name;
        std::vector<Element> elements;
        bool isSVG;
    };
    // The comparison is exact in both name and namespace: a trailing slash or upper-case letters
    // are enough to fail. The last two rows show that a proper svg element cannot repair a wrong
    // first one, and the second row that later elements cannot spoil a right one.
    const Case cases[] = {
        {"svg in the SVG namespace", {{u"svg", ns}}, true},
        {"svg root, then other elements", {{u"svg", ns}, {u"html", u"http://www.w3.org/1999/xhtml"}, {u"g", {}}}, true},
        {"svg without namespace", {{u"svg", {}}}, false},
        {"svg in another namespace", {{u"svg", u"http://www.w3.org/1999/xhtml"}}, false},
        {"namespace with a trailing slash", {{u"svg", u"http://www.w3.org/2000/svg/"}}, false},
        {"upper-case local name", {{u"SVG", ns}}, false},
        {"svg only as a later element", {{u"html", u"http://www.w3.org/1999/xhtml"}, {u"svg", ns}}, false},
        {"svg without namespace, then a proper one", {{u"svg", {}}, {u"svg", ns}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a new source, because the verdict of the first element stays for the
        // life of the object.
        SVGSource source;
        for (const Element &element : c.elements)
            source.startElement(element.localName, element.namespaceUri);
        // The root counts as checked even when it was refused, so this holds for the false cases
        // as well.
        EXPECT_TRUE(source.checkedRoot());
        EXPECT_EQ(source.isSVG(), c.isSVG);
    }
}

TEST(CheckedSVG, AcceptsOnlyWellFormedUtf8DocumentsWithAnSVGRoot)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        bool accepted;
    };
    // Well-formedness is required to the end of the data, so a valid root does not save a document
    // with an unclosed element, a second root or trailing text. Document types and entity
    // declarations are refused even where they appear only as text inside a comment, which is
    // stricter than XML itself. The size limit is inclusive: 5,242,880 bytes pass and 5,242,881 do
    // not. The last row has 5,242,882 bytes but only 1,747,658 characters, so a limit that counted
    // characters would wrongly let it through.
    const Case cases[] = {
        {"plain drawing", svgDocument(), true},
        {"XML declaration, comment and trailing space",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- drawn -->\n" + svgDocument() + "\n<!-- end -->\n", true},
        {"non-ASCII text", "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>图 · Größe</title></svg>", true},
        {"byte-order mark", "\xEF\xBB\xBF" + svgDocument(), true},
        {"prefixed root bound to the SVG namespace",
            "<svg:svg xmlns:svg=\"http://www.w3.org/2000/svg\"><svg:rect width=\"1\" height=\"1\"/></svg:svg>", true},
        {"inner elements in other namespaces",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:x=\"http://www.w3.org/1999/xlink\"><a "
            "x:href=\"#r\"/></svg>",
            true},
        {"svg root without namespace", "<svg viewBox=\"0 0 4 4\"><rect width=\"4\" height=\"4\"/></svg>", false},
        {"svg root in another namespace", "<svg xmlns=\"http://www.w3.org/1999/xhtml\"/>", false},
        {"prefixed root bound to another namespace", "<svg:svg xmlns:svg=\"http://www.w3.org/1999/xhtml\"/>", false},
        {"html root with an inner svg",
            "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + svgDocument() + "</body></html>", false},
        {"unclosed element after a valid root", "<svg xmlns=\"http://www.w3.org/2000/svg\"><g><rect/></svg>", false},
        {"root never closed", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/>", false},
        {"second root after the svg", svgDocument() + "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", false},
        {"text after the root", svgDocument() + "trailing", false},
        {"undeclared prefix", "<svg xmlns=\"http://www.w3.org/2000/svg\"><x:g/></svg>", false},
        {"undeclared entity", "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&nbsp;</text></svg>", false},
        {"document type declaration",
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" "
            "\"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                + svgDocument(),
            false},
        {"internal entity declaration", "<!DOCTYPE svg [<!ENTITY a \"aaaa\">]>" + svgDocument(), false},
        {"entity declaration only inside a comment", "<!-- <!ENTITY a \"b\"> -->" + svgDocument(), false},
        {"document type only inside a comment", "<!-- <!DOCTYPE svg> -->" + svgDocument(), false},
        {"empty", QByteArray(), false},
        {"no element at all", "<?xml version=\"1.0\"?><!-- nothing -->", false},
        {"invalid byte", "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\xFF</title></svg>", false},
        {"overlong encoding", "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\xC0\xAF</title></svg>", false},
        {"encoded surrogate", "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>\xED\xA0\x80</title></svg>", false},
        {"sequence cut off at the end", svgDocument() + "\xE2\x82", false},
        {"exactly 5 MiB", svgOfSize(5'242'880), true},
        {"exactly 5 MiB of multi-byte text", svgOfSize(5'242'880, "图"), true},
        {"one byte over 5 MiB", svgOfSize(5'242'881), false},
        // Fewer than 5 MiB characters but more than 5 MiB bytes: the limit counts bytes.
        {"over 5 MiB in bytes, under in characters", svgOfSize(5'242'882, "图"), false},
    };
    for (const Case &c : cases) {
        // The data goes through printable() because some cases are megabytes long.
        SCOPED_TRACE(std::string(c.name) + ": " + printable(c.data));
        const std::optional<QByteArray> checked = ReaderImageSnapshot::checkedSVG(c.data);
        EXPECT_EQ(checked.has_value(), c.accepted);
        if (checked) {
            // Unchanged includes the byte-order mark, the XML declaration and the comments: the
            // check returns the input and not a rewritten form. Comparing inside EXPECT_TRUE also
            // keeps a mismatch from printing both arrays in full.
            EXPECT_TRUE(*checked == c.data) << "an accepted document comes back unchanged";
        }
    }
}

TEST(ReaderImageSnapshot, ChoosesTheSVGCandidateAndNeverFallsBackFromAFailedVector)
{
    using Data = ReaderImageSnapshot::Data;
    // The markers make the valid documents differ, so the result shows which candidate was taken
    // and not merely that one was.
    const QByteArray vector = svgDocument("vector");
    const QByteArray asset = svgDocument("asset");
    // Well-formed XML that is refused for its document type alone, while the next document is
    // refused because its g element is never closed.
    const QByteArray withDoctype = "<!DOCTYPE svg>" + svgDocument("doctype");
    const QByteArray broken = "<svg xmlns=\"http://www.w3.org/2000/svg\"><g></svg>";
    struct Case
    {
        const char *name;
        Data asset;
        std::optional<Data> vector;
        std::optional<QByteArray> svg;
    };
    // The type picks the candidate and only then is its content checked. A vector typed exactly as
    // SVG is taken; otherwise the asset is, if it has that type. Once picked, a candidate that
    // fails leaves no drawing: a malformed vector beside a valid SVG asset gives nothing. A vector
    // typed "image/svg" is never picked, so there the valid asset is used.
    const Case cases[] = {
        {"PNG asset with a valid SVG vector", {pngMime, pngBytes()}, Data {svgMime, vector}, vector},
        {"SVG asset without vector", {svgMime, asset}, std::nullopt, asset},
        {"SVG asset that fails, without vector", {svgMime, broken}, std::nullopt, std::nullopt},
        {"vector with a document type and a valid SVG asset", {svgMime, asset}, Data {svgMime, withDoctype},
            std::nullopt},
        {"malformed vector and a valid SVG asset", {svgMime, asset}, Data {svgMime, broken}, std::nullopt},
        {"vector typed image/svg, SVG asset", {svgMime, asset}, Data {u"image/svg"_s, vector}, asset},
        {"vector typed image/svg, PNG asset", {pngMime, pngBytes()}, Data {u"image/svg"_s, vector}, std::nullopt},
        {"vector type in upper case, SVG asset", {svgMime, asset}, Data {u"IMAGE/SVG+XML"_s, vector}, asset},
        {"asset type with parameters", {u"image/svg+xml; charset=utf-8"_s, asset}, std::nullopt, std::nullopt},
        {"PNG asset without vector", {pngMime, pngBytes()}, std::nullopt, std::nullopt},
        {"PNG vector, PNG asset", {pngMime, pngBytes()}, Data {pngMime, pngBytes()}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ReaderImageSnapshot snapshot = ReaderImageSnapshot::make(u"figure-1"_s, u"Figure 1"_s, c.asset, c.vector);
        EXPECT_EQ(snapshot.id, u"figure-1"_s);
        EXPECT_EQ(snapshot.title, u"Figure 1"_s);
        // The type reported is that of the asset, even when the drawing was taken from the vector.
        EXPECT_EQ(snapshot.mime, c.asset.mime);
        EXPECT_TRUE(snapshot.preview == c.asset.data) << "the asset is always the preview";
        EXPECT_EQ(snapshot.svg.has_value(), c.svg.has_value());
        // Both sides are tested because the expectation above does not stop the test, and reading
        // an empty optional would be undefined behaviour.
        if (snapshot.svg && c.svg) {
            EXPECT_TRUE(*snapshot.svg == *c.svg)
                << "expected " << printable(*c.svg) << ", got " << printable(*snapshot.svg);
        }
    }
}

TEST(ReaderImageSnapshot, KeepsOnlyOfficialPageAddresses)
{
    const QString host = websiteHost();
    struct Case
    {
        const char *name;
        Url url;
        bool kept;
    };
    // An address is kept whole, with query and fragment, or dropped whole. Port 443 is refused
    // when written out although it is the default for https, and a subdomain does not count as the
    // website.
    const Case cases[] = {
        {"official page", official(u"/en/journal/figures?from=1#f2"_s), true},
        {"another host", Url(u"https://elsewhere.example/en/journal/figures"_s), false},
        {"a subdomain of the website", Url(u"https://www."_s + host + u"/en/"_s), false},
        {"explicit port 443", Url(u"https://"_s + host + u":443/en/"_s), false},
        {"other port", Url(u"https://"_s + host + u":8443/en/"_s), false},
        {"http", Url(u"http://"_s + host + u"/en/"_s), false},
        {"user info", Url(u"https://reader@"_s + host + u"/en/"_s), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.url.text().toStdString());
        // The same address is passed as source and as article, so each row checks the rule for
        // both fields.
        const ReaderImageSnapshot snapshot = ReaderImageSnapshot::make(
            u"figure-2"_s, u"Figure 2"_s, {pngMime, pngBytes()}, std::nullopt, c.url, c.url);
        EXPECT_EQ(snapshot.id, u"figure-2"_s) << "the snapshot is made whatever the addresses";
        EXPECT_TRUE(snapshot.preview == pngBytes());
        // The optional is spelled out because both branches of the conditional need a common type,
        // which a plain Url and std::nullopt do not have.
        EXPECT_EQ(snapshot.sourceURL, c.kept ? std::optional<Url>(c.url) : std::nullopt);
        EXPECT_EQ(snapshot.articleURL, c.kept ? std::optional<Url>(c.url) : std::nullopt);
    }
}

TEST(ReaderImageSnapshot, JudgesSourceAndArticleAddressesSeparately)
{
    const Url article = official(u"/en/journal/thinking"_s);
    const Url elsewhere(u"https://elsewhere.example/image"_s);
    // Giving one bad and one good address shows that a refused source does not take the article
    // with it, and that the two arguments are not swapped.
    const ReaderImageSnapshot snapshot
        = ReaderImageSnapshot::make(u"f"_s, u"F"_s, {pngMime, pngBytes()}, std::nullopt, elsewhere, article);
    EXPECT_EQ(snapshot.sourceURL, std::nullopt);
    EXPECT_EQ(snapshot.articleURL, std::optional<Url>(article));
}

TEST(ReaderImageSnapshot, KeepsThePublishedOriginalAndCacheAsGiven)
{
    // Neither is checked here: the sheet validates the original before fetching it.
    ReaderResource original;
    // The foreign host and the malformed digest are deliberate: if make() validated the resource,
    // these values would not come back equal.
    original.url = Url(u"https://elsewhere.example/original.svg"_s);
    original.mimeType = svgMime;
    original.bytes = 7;
    original.sha256 = u"not a digest"_s;
    const QString cache = u"/tmp/ReaderFiles"_s;
    const ReaderImageSnapshot snapshot = ReaderImageSnapshot::make(
        u"f"_s, u"F"_s, {pngMime, pngBytes()}, std::nullopt, std::nullopt, std::nullopt, original, cache);
    EXPECT_TRUE(snapshot.publishedOriginal == original);
    EXPECT_EQ(snapshot.cache, std::optional<QString>(cache));

    // With only the three leading arguments, the optional parts stay empty instead of holding
    // empty strings or default objects.
    const ReaderImageSnapshot bare = ReaderImageSnapshot::make(u"f"_s, u"F"_s, {pngMime, pngBytes()});
    EXPECT_FALSE(bare.publishedOriginal.has_value());
    EXPECT_FALSE(bare.cache.has_value());
    EXPECT_FALSE(bare.sourceURL.has_value());
    EXPECT_FALSE(bare.articleURL.has_value());
}

TEST(ReaderDestination, IdNamesTheKindAndWhatIsShown)
{
    const ReaderImageSnapshot snapshot = ReaderImageSnapshot::make(u"abc"_s, u"A figure"_s, {pngMime, pngBytes()});
    const QString page = u"https://"_s + websiteHost() + u"/en/journal/thinking?x=1#part"_s;
    struct Case
    {
        const char *name;
        ReaderDestination destination;
        QString id;
    };
    // The id is a kind prefix followed by the snapshot's id or the text of the address; the title
    // plays no part. Two snapshots titled "A figure" therefore get different ids through "abc" and
    // "abc-svg". Web destinations accept addresses off the website too, and the port and the space
    // appear in the id as written.
    const Case cases[] = {
        {"image", ReaderDestination::image(snapshot), u"image:abc"_s},
        {"upgraded image",
            ReaderDestination::image(ReaderImageSnapshot::make(u"abc-svg"_s, u"A figure"_s, {pngMime, pngBytes()})),
            u"image:abc-svg"_s},
        {"official page", ReaderDestination::web(Url(page)), u"web:"_s + page},
        {"any web address", ReaderDestination::web(Url(u"http://elsewhere.example:8080/a b"_s)),
            u"web:http://elsewhere.example:8080/a b"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.destination.id(), c.id);
    }
}

TEST(ReaderDestination, HoldsWhatItWasMadeWith)
{
    const ReaderImageSnapshot snapshot = ReaderImageSnapshot::make(u"abc"_s, u"A figure"_s, {svgMime, svgDocument()});
    const ReaderDestination image = ReaderDestination::image(snapshot);
    // get_if gives null when the variant holds the other kind, so the ASSERT below must end the
    // test before the pointer is used.
    const auto *held = std::get_if<ReaderDestination::Image>(&image.value);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->snapshot == snapshot);

    const Url page = official(u"/en/"_s);
    const ReaderDestination web = ReaderDestination::web(page);
    const auto *address = std::get_if<ReaderDestination::Web>(&web.value);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(address->url, page);
    // Destinations of different kinds are unequal whatever they contain.
    EXPECT_FALSE(image == web);
}
