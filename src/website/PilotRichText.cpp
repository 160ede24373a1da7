/*
 * Converts the rich-text tree of an edition between JSON and nodes, and gives renderers one way to
 * reach a node's nested content. Writing recurses through insertNodes and pilotjson::array back
 * into Node::toJson; reading builds nested lists through optionalNodes. The less common fields sit
 * in a separately allocated Details: details() reads them whether or not the allocation exists,
 * and editDetails() creates it when needed.
 */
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

// The values must follow the member order of ImageAsset: sha256 and mimeType are both read as
// strings, so swapping them would still compile.
PilotRichText::ImageAsset decodeAsset(const json::Object &object)
{
    return {object.integer(u"bytes"_s), object.string(u"sha256"_s), object.string(u"mimeType"_s)};
}

// An empty list is written as [] and an absent one leaves its key out. The two must stay distinct
// because content() stops at a list that is present, even when empty.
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

bool PilotRichText::Node::Details::operator==(const Details &) const = default;

// A node without details yields one constant shared by all such nodes, in which every optional
// field is unset, so callers need no null check.
const PilotRichText::Node::Details &PilotRichText::Node::details() const
{
    static const Details none;
    return m_details ? *m_details : none;
}

PilotRichText::Node::Details &PilotRichText::Node::editDetails()
{
    if (!m_details)
        m_details = new SharedDetails;
    return *m_details;
}

// Details are compared by value through details(), so a node whose allocated details are all unset
// equals a node with no allocation.
bool PilotRichText::Node::operator==(const Node &other) const
{
    return type == other.type && text == other.text && anchor == other.anchor && url == other.url
        && children == other.children && details() == other.details();
}

// Returns the first list that is present, in the order children, items, rows, cells; with an empty
// children and two items the result is the empty children. The caption is left out, so a renderer
// has to ask for it separately. The pointer refers to storage the node holds, and is null when no
// list is present.
const QList<PilotRichText::Node> *PilotRichText::Node::content() const
{
    const Details &details = this->details();
    for (const std::optional<QList<Node>> *list : {&children, &details.items, &details.rows, &details.cells}) {
        if (*list)
            return &**list;
    }
    return nullptr;
}

QJsonObject PilotRichText::Node::toJson() const
{
    const Details &details = this->details();
    QJsonObject object {{u"type"_s, type}};
    pilotjson::insertOptional(object, u"text"_s, text);
    pilotjson::insertOptional(object, u"anchor"_s, anchor);
    pilotjson::insertOptional(object, u"level"_s, details.level);
    pilotjson::insertOptional(object, u"url"_s, url);
    pilotjson::insertOptional(object, u"alt"_s, details.alt);
    pilotjson::insertOptional(object, u"ordered"_s, details.ordered);
    pilotjson::insertOptional(object, u"header"_s, details.header);
    pilotjson::insertOptional(object, u"rowSpan"_s, details.rowSpan);
    pilotjson::insertOptional(object, u"colSpan"_s, details.colSpan);
    pilotjson::insertOptional(object, u"start"_s, details.start);
    pilotjson::insertOptional(object, u"value"_s, details.value);
    insertNodes(object, u"children"_s, children);
    insertNodes(object, u"items"_s, details.items);
    insertNodes(object, u"rows"_s, details.rows);
    insertNodes(object, u"cells"_s, details.cells);
    insertNodes(object, u"caption"_s, details.caption);
    pilotjson::insertOptional(object, u"title"_s, details.title);
    if (details.asset)
        object.insert(u"asset"_s, details.asset->toJson());
    pilotjson::insertOptional(object, u"cachedImage"_s, details.cachedImage);
    return object;
}

// Only the type is required, and its value is not checked here. Details are gathered in a local
// first, so {"type": "text", "text": "a"} ends without an allocation while adding "level": 2
// causes one.
PilotRichText::Node PilotRichText::Node::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    Node node;
    Details details;
    node.type = object.string(u"type"_s);
    node.text = object.optionalString(u"text"_s);
    node.anchor = object.optionalString(u"anchor"_s);
    details.level = object.optionalInteger(u"level"_s);
    node.url = pilotjson::optionalUrl(object, u"url"_s);
    details.alt = object.optionalString(u"alt"_s);
    details.ordered = object.optionalBoolean(u"ordered"_s);
    details.header = object.optionalBoolean(u"header"_s);
    details.rowSpan = object.optionalInteger(u"rowSpan"_s);
    details.colSpan = object.optionalInteger(u"colSpan"_s);
    details.start = object.optionalInteger(u"start"_s);
    details.value = object.optionalInteger(u"value"_s);
    node.children = optionalNodes(object, u"children"_s);
    details.items = optionalNodes(object, u"items"_s);
    details.rows = optionalNodes(object, u"rows"_s);
    details.cells = optionalNodes(object, u"cells"_s);
    details.caption = optionalNodes(object, u"caption"_s);
    details.title = object.optionalString(u"title"_s);
    if (const std::optional<json::Object> asset = object.optionalObject(u"asset"_s))
        details.asset = decodeAsset(*asset);
    details.cachedImage = object.optionalString(u"cachedImage"_s);
    // Most nodes have no details; they stay without the allocation.
    if (details != Details())
        node.m_details = new SharedDetails(std::move(details));
    return node;
}

QJsonObject PilotRichText::toJson() const
{
    return {{u"schemaVersion"_s, schemaVersion}, {u"nodes"_s, pilotjson::array(nodes)}};
}

// Any integer is accepted as schemaVersion here; PilotHTML::richHTML is what declines versions
// other than 1.
PilotRichText PilotRichText::fromJson(const QJsonValue &value)
{
    const json::Object object(value);
    PilotRichText richText;
    richText.schemaVersion = object.integer(u"schemaVersion"_s);
    richText.nodes = recordjson::list<Node>(object.array(u"nodes"_s));
    return richText;
}

} // namespace nvl
