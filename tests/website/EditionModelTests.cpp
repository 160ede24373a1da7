#include "EditionFixtures.h"
#include "platform/Json.h"
#include "website/ReaderPilotEdition.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nvl;
using namespace nvl::editiontest;

namespace {

// Top-level nodes of rich-edition.json that the tables below change.
constexpr int figureNode = 3;
constexpr int assetImageNode = 5;
constexpr int mediaNode = 7;
constexpr int orderedListNode = 11;
constexpr int tableNode = 13;

// The value at a dotted path ("publication.sections.0.level"; numbers index arrays)
// replaced by `value`, or removed when there is none.
QJsonValue changed(const QJsonValue &current, QStringList path, const std::optional<QJsonValue> &value)
{
    const QString step = path.takeFirst();
    bool isIndex = false;
    const int index = step.toInt(&isIndex);
    if (isIndex) {
        QJsonArray array = current.toArray();
        if (!path.isEmpty())
            array[index] = changed(array.at(index), path, value);
        else if (value)
            array[index] = *value;
        else
            array.removeAt(index);
        return array;
    }
    QJsonObject object = current.toObject();
    if (!path.isEmpty())
        object.insert(step, changed(object.value(step), path, value));
    else if (value)
        object.insert(step, *value);
    else
        object.remove(step);
    return object;
}

QJsonValue richWith(const QString &path, const std::optional<QJsonValue> &value)
{
    return changed(fixtureJson(u"rich-edition.json"_s), path.split(u'.'), value);
}

QString nodePath(int index, const QString &rest = {})
{
    return u"richText.nodes."_s + QString::number(index) + (rest.isEmpty() ? QString() : u'.' + rest);
}

QString written(const ReaderPilotEdition &edition)
{
    return QString::fromUtf8(json::write(edition.toJson()));
}

QJsonObject attachmentJson(const QString &kind)
{
    return {{u"kind"_s, kind}, {u"url"_s, QString(website().text() + u"/files/plan.drawio"_s)}, {u"locale"_s, u"en"_s},
        {u"mimeType"_s, u"application/vnd.jgraph.mxfile"_s}};
}

} // namespace

TEST(EditionModel, DecodesEveryFieldOfTheRichFixture)
{
    const ReaderPilotEdition edition = fixtureEdition(u"rich-edition.json"_s);
    EXPECT_EQ(edition.schemaVersion, 1);
    EXPECT_EQ(edition.id, u"blog:quiet-tools"_s);
    EXPECT_EQ(edition.locale, Language::en);
    EXPECT_EQ(edition.readingLocale, Language::en);
    EXPECT_EQ(edition.url, websiteURL(u"/en/blog/quiet-tools/"_s));
    ASSERT_EQ(edition.blocks.size(), 4);
    EXPECT_EQ(edition.blocks[3], block(4, u"image"_s, u"The loom"_s, websiteURL(u"/media/loom.png"_s)));
    EXPECT_EQ(edition.blocks[0].url, std::nullopt);

    ASSERT_TRUE(edition.richText);
    EXPECT_EQ(edition.richText->schemaVersion, 1);
    ASSERT_EQ(edition.richText->nodes.size(), 23);
    const Node &image = edition.richText->nodes[assetImageNode];
    EXPECT_EQ(image.type, u"image"_s);
    EXPECT_EQ(image.details().alt, u"Photo 'one'"_s);
    EXPECT_EQ(image.details().cachedImage, digestB);
    EXPECT_EQ(image.details().asset, (PilotRichText::ImageAsset {2048, digestB, u"image/jpeg"_s}));
    const Node &cell = edition.richText->nodes[tableNode].details().rows->at(1).details().cells->at(1);
    EXPECT_EQ(cell.details().header, false);
    EXPECT_EQ(cell.details().rowSpan, 70000);
    EXPECT_EQ(cell.details().colSpan, 2);
    const Node &list = edition.richText->nodes[orderedListNode];
    EXPECT_EQ(list.details().ordered, true);
    EXPECT_EQ(list.details().start, 3);
    EXPECT_EQ(list.details().items->at(0).details().value, 7);
    EXPECT_EQ(edition.richText->nodes[figureNode].details().caption->at(0), textNode(u"not shown"_s));

    EXPECT_EQ(edition.publication.version, u"2026.1"_s);
    EXPECT_EQ(edition.publication.sections,
        (QList<ReaderPilotEdition::Section> {
            {u"intro"_s, 2, u"Introduction"_s, 1}, {u"keys&locks"_s, 3, u"Keys & locks"_s, 3}}));
    ASSERT_EQ(edition.publication.figures.size(), 1);
    EXPECT_EQ(edition.publication.figures[0].cachedPreview, digestA);
    ASSERT_TRUE(edition.publication.attachments);
    ASSERT_EQ(edition.publication.attachments->size(), 1);
    EXPECT_EQ(edition.publication.attachments->at(0).kind, PublishedAttachment::Kind::markdown);
}

TEST(EditionModel, RefusesBrokenRecordsAsAWhole)
{
    struct Case
    {
        QString path;
        std::optional<QJsonValue> value; // none: the key is removed
    };
    const std::vector<Case> cases {
        // Missing required keys, at every level.
        {u"schemaVersion"_s, std::nullopt},
        {u"id"_s, std::nullopt},
        {u"locale"_s, std::nullopt},
        {u"readingLocale"_s, std::nullopt},
        {u"url"_s, std::nullopt},
        {u"blocks"_s, std::nullopt},
        {u"publication"_s, std::nullopt},
        {u"blocks.0.id"_s, std::nullopt},
        {u"blocks.0.kind"_s, std::nullopt},
        {u"blocks.0.text"_s, std::nullopt},
        {u"publication.version"_s, std::nullopt},
        {u"publication.sections"_s, std::nullopt},
        {u"publication.figures"_s, std::nullopt},
        {u"publication.sections.0.id"_s, std::nullopt},
        {u"publication.sections.0.level"_s, std::nullopt},
        {u"publication.sections.0.title"_s, std::nullopt},
        {u"publication.sections.0.blockId"_s, std::nullopt},
        {u"publication.figures.0.original"_s, std::nullopt},
        {u"richText.schemaVersion"_s, std::nullopt},
        {u"richText.nodes"_s, std::nullopt},
        {nodePath(0, u"type"_s), std::nullopt},
        {nodePath(1, u"children.3.type"_s), std::nullopt},
        {nodePath(assetImageNode, u"asset.bytes"_s), std::nullopt},
        {nodePath(assetImageNode, u"asset.sha256"_s), std::nullopt},
        {nodePath(assetImageNode, u"asset.mimeType"_s), std::nullopt},
        // Null where a value is required.
        {u"id"_s, QJsonValue::Null},
        {u"blocks"_s, QJsonValue::Null},
        {u"publication.version"_s, QJsonValue::Null},
        // Wrong JSON types.
        {u"schemaVersion"_s, u"1"_s},
        {u"schemaVersion"_s, 1.5},
        {u"id"_s, 7},
        {u"locale"_s, 1},
        {u"blocks"_s, QJsonObject {}},
        {u"blocks.0.id"_s, u"1"_s},
        {u"blocks.3.url"_s, 5},
        {u"publication.sections"_s, QJsonObject {}},
        {u"publication.sections.0.level"_s, u"2"_s},
        {u"richText"_s, QJsonArray {}},
        {nodePath(0, u"children"_s), QJsonObject {}},
        {nodePath(0, u"level"_s), u"4"_s},
        {nodePath(1, u"children.0.text"_s), 3},
        {nodePath(orderedListNode, u"ordered"_s), u"yes"_s},
        {nodePath(tableNode, u"rows.0.cells.0.header"_s), 1},
        {nodePath(tableNode, u"rows.1.cells.0.rowSpan"_s), 1.5},
        {nodePath(assetImageNode, u"asset"_s), u"x"_s},
        {nodePath(assetImageNode, u"cachedImage"_s), 5},
        {nodePath(figureNode, u"caption"_s), u"text"_s},
        // Languages other than the seven codes, written exactly.
        {u"locale"_s, u"fr"_s},
        {u"readingLocale"_s, u"EN"_s},
        {u"locale"_s, u"zh-CN"_s},
        // Addresses that do not parse.
        {u"url"_s, u"https://exa mple.org/"_s},
        {u"url"_s, u""_s},
        {u"blocks.3.url"_s, u"http://[broken/"_s},
        {nodePath(mediaNode, u"url"_s), u"https://bad host/v"_s},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.path.toStdString() + " = "
            + (test.value ? QString::fromUtf8(json::write(QJsonArray {*test.value})).toStdString() : "(removed)"));
        EXPECT_THROW(ReaderPilotEdition::fromJson(richWith(test.path, test.value)), json::JsonError);
    }
}

TEST(EditionModel, IgnoresUnknownKeysAndTakesNullAsAbsent)
{
    const ReaderPilotEdition original = fixtureEdition(u"rich-edition.json"_s);
    const QStringList unknownKeyPlaces {u"extra"_s, u"blocks.0.extra"_s, u"publication.extra"_s,
        u"publication.sections.0.extra"_s, u"publication.figures.0.extra"_s, u"richText.extra"_s,
        nodePath(0, u"extra"_s), nodePath(1, u"children.0.extra"_s), nodePath(assetImageNode, u"asset.extra"_s)};
    for (const QString &path : unknownKeyPlaces) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(ReaderPilotEdition::fromJson(richWith(path, u"surprise"_s)), original);
    }

    EXPECT_EQ(ReaderPilotEdition::fromJson(richWith(u"richText"_s, QJsonValue::Null)).richText, std::nullopt);
    EXPECT_EQ(ReaderPilotEdition::fromJson(richWith(u"blocks.3.url"_s, QJsonValue::Null)).blocks[3].url, std::nullopt);
    EXPECT_EQ(
        ReaderPilotEdition::fromJson(richWith(nodePath(0, u"anchor"_s), QJsonValue::Null)).richText->nodes[0].anchor,
        std::nullopt);
}

TEST(EditionModel, InPageLinksDecodeAsWritten)
{
    const ReaderPilotEdition edition = fixtureEdition(u"rich-edition.json"_s);
    EXPECT_EQ(edition.richText->nodes[1].children->at(4).url, Url(u"#keys&locks"_s));
}

TEST(EditionModel, KeepsOnlyTheAttachmentsThatDecode)
{
    struct Case
    {
        const char *name;
        std::optional<QJsonValue> value;
        std::optional<QList<PublishedAttachment::Kind>> expected;
    };
    const QJsonArray mixed {attachmentJson(u"drawio"_s), attachmentJson(u"pdf"_s), u"not an object"_s,
        QJsonObject {{u"kind"_s, u"markdown"_s}}};
    const std::vector<Case> cases {
        {"missing", std::nullopt, std::nullopt},
        {"null", QJsonValue::Null, std::nullopt},
        {"a number", 5, std::nullopt},
        {"a text", u"files"_s, std::nullopt},
        {"an object", attachmentJson(u"drawio"_s), std::nullopt},
        {"an empty array", QJsonArray {}, QList<PublishedAttachment::Kind> {}},
        {"a diagram among broken elements", mixed,
            QList<PublishedAttachment::Kind> {PublishedAttachment::Kind::drawio}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const ReaderPilotEdition edition
            = ReaderPilotEdition::fromJson(richWith(u"publication.attachments"_s, test.value));
        std::optional<QList<PublishedAttachment::Kind>> kinds;
        if (edition.publication.attachments) {
            kinds.emplace();
            for (const PublishedAttachment &attachment : *edition.publication.attachments)
                kinds->append(attachment.kind);
        }
        EXPECT_EQ(kinds, test.expected);
    }
}

TEST(EditionModel, WritingAndReadingBackIsByteStable)
{
    for (const QString &name : {u"rich-edition.json"_s, u"blocks-edition.json"_s}) {
        SCOPED_TRACE(name.toStdString());
        const ReaderPilotEdition edition = fixtureEdition(name);
        const QByteArray first = json::write(edition.toJson());
        const ReaderPilotEdition again = ReaderPilotEdition::fromJson(json::parse(first));
        EXPECT_EQ(again, edition);
        EXPECT_EQ(json::write(again.toJson()), first);
    }
}

TEST(EditionModel, WritesOptionalKeysOnlyWithAValue)
{
    ReaderPilotEdition bare = edition();
    bare.blocks = {block(1, u"paragraph"_s, u"text"_s)};
    bare.publication.sections = {section(u"a"_s, 2, 1)};
    bare.publication.figures = {figure(u"f"_s, 1)};
    const QString bareText = written(bare);
    for (const QString &key :
        {u"\"richText\""_s, u"\"attachments\""_s, u"\"cachedPreview\""_s, u"\"offlinePreview\""_s, u"null"_s}) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_FALSE(bareText.contains(key)) << bareText.toStdString();
    }
    // The block has no "url" key, while the edition itself has one.
    EXPECT_TRUE(bareText.contains(u"{\"id\":1,\"kind\":\"paragraph\",\"text\":\"text\"}"_s)) << bareText.toStdString();
    EXPECT_EQ(ReaderPilotEdition::fromJson(json::parse(bareText.toUtf8())), bare);

    // Keys come out in ascending order at every level.
    EXPECT_TRUE(bareText.startsWith(u"{\"blocks\":"_s)) << bareText.toStdString();

    ReaderPilotEdition withEmptyLists = bare;
    withEmptyLists.publication.attachments = QList<PublishedAttachment> {};
    withEmptyLists.richText = PilotRichText {1, {node(u"paragraph"_s)}};
    withEmptyLists.richText->nodes[0].children = QList<Node> {};
    const QString text = written(withEmptyLists);
    EXPECT_TRUE(text.contains(u"\"attachments\":[]"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"\"nodes\":[{\"children\":[],\"type\":\"paragraph\"}]"_s)) << text.toStdString();
    EXPECT_EQ(ReaderPilotEdition::fromJson(json::parse(text.toUtf8())), withEmptyLists);
}

TEST(EditionModel, ANodesDetailsBelongToEachCopy)
{
    const Node image = imageNode(websiteURL(u"/media/a.png"_s));
    Node copy = image;
    copy.editDetails().alt = u"changed"_s;
    copy.editDetails().cachedImage = digestB;
    EXPECT_EQ(image.details().alt, u"image alt"_s);
    EXPECT_EQ(image.details().cachedImage, std::nullopt);
    EXPECT_NE(copy, image);
    EXPECT_EQ(Node::fromJson(copy.toJson()), copy);
    EXPECT_EQ(Node::fromJson(image.toJson()), image);

    // Details made but left empty are the same as none, and write nothing.
    const Node rule = node(u"rule"_s);
    Node touched = rule;
    touched.editDetails();
    EXPECT_EQ(touched, rule);
    EXPECT_EQ(json::write(touched.toJson()), QByteArray(R"({"type":"rule"})"));
}

TEST(EditionModel, NodeWithOnlyATypeWritesOnlyTheType)
{
    EXPECT_EQ(json::write(node(u"rule"_s).toJson()), QByteArray(R"({"type":"rule"})"));
}
