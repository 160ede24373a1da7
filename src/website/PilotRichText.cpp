#include "website/PilotRichText.h"

#include "library/RecordJson.h"
#include "platform/Json.h"
#include "website/PilotJson.h"

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

std::optional<QList<PilotRichText::Node>> optionalNodes(const json::Object &object, const QString &key)
{
    return recordjson::optionalList<PilotRichText::Node>(object, key);
}

PilotRichText::ImageAsset decodeAsset(const json::Object &object)
{
    return {object.integer(u"bytes"_s), object.string(u"sha256"_s), object.string(u"mimeType"_s)};
}

void insertNodes(QJsonObject &object, const QString &key, const std::optional<QList<PilotRichText::Node>> &nodes)
{
    if (nodes)
        object.insert(key, pilotjson::array(*nodes));
}

} // namespace

QJsonObject PilotRichText::ImageAsset::toJson() const
{
    return {{u"bytes"_s, bytes}, {u"sha256"_s, sha256}, {u"mimeType"_s, mimeType}};
}

PilotRichText::ImageAsset PilotRichText::ImageAsset::fromJson(const QJsonValue &value)
{
    return decodeAsset(json::Object(value));
}

bool PilotRichText::Node::operator==(const Node &) const = default;

const QList<PilotRichText::Node> *PilotRichText::Node::content() const
{
    for (const std::optional<QList<Node>> *list : {&children, &items, &rows, &cells}) {
        if (*list)
            return &**list;
    }
    return nullptr;
}

QJsonObject PilotRichText::Node::toJson() const
{
    QJsonObject object {{u"type"_s, type}};
    pilotjson::insertOptional(object, u"text"_s, text);
    pilotjson::insertOptional(object, u"anchor"_s, anchor);
    pilotjson::insertOptional(object, u"level"_s, level);
    pilotjson::insertOptional(object, u"url"_s, url);
    pilotjson::insertOptional(object, u"alt"_s, alt);
    pilotjson::insertOptional(object, u"ordered"_s, ordered);
    pilotjson::insertOptional(object, u"header"_s, header);
    pilotjson::insertOptional(object, u"rowSpan"_s, rowSpan);
    pilotjson::insertOptional(object, u"colSpan"_s, colSpan);
    pilotjson::insertOptional(object, u"start"_s, start);
    pilotjson::insertOptional(object, u"value"_s, value);
    insertNodes(object, u"children"_s, children);
    insertNodes(object, u"items"_s, items);
    insertNodes(object, u"rows"_s, rows);
    insertNodes(object, u"cells"_s, cells);
    insertNodes(object, u"caption"_s, caption);
    pilotjson::insertOptional(object, u"title"_s, title);
    if (asset)
        object.insert(u"asset"_s, asset->toJson());
    pilotjson::insertOptional(object, u"cachedImage"_s, cachedImage);
    return object;
}

PilotRichText::Node PilotRichText::Node::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    Node node;
    node.type = object.string(u"type"_s);
    node.text = object.optionalString(u"text"_s);
    node.anchor = object.optionalString(u"anchor"_s);
    node.level = object.optionalInteger(u"level"_s);
    node.url = pilotjson::optionalUrl(object, u"url"_s);
    node.alt = object.optionalString(u"alt"_s);
    node.ordered = object.optionalBoolean(u"ordered"_s);
    node.header = object.optionalBoolean(u"header"_s);
    node.rowSpan = object.optionalInteger(u"rowSpan"_s);
    node.colSpan = object.optionalInteger(u"colSpan"_s);
    node.start = object.optionalInteger(u"start"_s);
    node.value = object.optionalInteger(u"value"_s);
    node.children = optionalNodes(object, u"children"_s);
    node.items = optionalNodes(object, u"items"_s);
    node.rows = optionalNodes(object, u"rows"_s);
    node.cells = optionalNodes(object, u"cells"_s);
    node.caption = optionalNodes(object, u"caption"_s);
    node.title = object.optionalString(u"title"_s);
    if (const std::optional<json::Object> asset = object.optionalObject(u"asset"_s))
        node.asset = decodeAsset(*asset);
    node.cachedImage = object.optionalString(u"cachedImage"_s);
    return node;
}

QJsonObject PilotRichText::toJson() const
{
    return {{u"schemaVersion"_s, schemaVersion}, {u"nodes"_s, pilotjson::array(nodes)}};
}

PilotRichText PilotRichText::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    PilotRichText richText;
    richText.schemaVersion = object.integer(u"schemaVersion"_s);
    richText.nodes = recordjson::list<Node>(object.array(u"nodes"_s));
    return richText;
}

} // namespace nvl
