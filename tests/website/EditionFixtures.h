#pragma once

// Editions for the edition model, renderer and conversion tests: the committed fixtures
// and small builders for the values a test changes.

#include "library/QtPrinting.h"
#include "library/Site.h"
#include "platform/Json.h"
#include "website/ReaderPilotEdition.h"
#include "support/BuildTree.h"

#include <QFile>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace nvl::editiontest {

using Node = PilotRichText::Node;

inline const QString digestA = QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
inline const QString digestB = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

// "{host}" stands for the build's website host, so the fixtures hold whatever it is.
inline QString onWebsite(QString text)
{
    return text.replace(QStringLiteral("{host}"), websiteHost());
}

inline QString fixtureText(const QString &name)
{
    QFile file(nvl::testing::testSourceDirectory() + QStringLiteral("/website/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << name.toStdString();
        return {};
    }
    return onWebsite(QString::fromUtf8(file.readAll()));
}

inline QJsonObject fixtureJson(const QString &name)
{
    return json::parse(fixtureText(name).toUtf8()).toObject();
}

inline ReaderPilotEdition fixtureEdition(const QString &name)
{
    return ReaderPilotEdition::fromJson(json::parse(fixtureText(name).toUtf8()));
}

// The golden files put each top-level piece on its own line; the body has no line feeds.
inline QString expectedHTML(const QString &name)
{
    return fixtureText(name).remove(u'\n');
}

inline Url websiteURL(const QString &path)
{
    return Url(website().text() + path);
}

inline ReaderResource resource(const QString &path, const QString &mime)
{
    return {websiteURL(path), mime, 3, digestA, std::nullopt, std::nullopt};
}

inline PublishedFigure figure(const QString &id, qint64 blockId, std::optional<QString> cachedPreview = std::nullopt)
{
    PublishedFigure figure;
    figure.id = id;
    figure.alt = id + QStringLiteral(" alt");
    figure.caption = QString();
    figure.blockId = blockId;
    figure.viewerUrl = websiteURL(QStringLiteral("/en/blog/post/figures/") + id + u'/');
    figure.original
        = resource(QStringLiteral("/reader/v1/media/") + id + QStringLiteral(".svg"), QStringLiteral("image/svg+xml"));
    figure.preview = resource(
        QStringLiteral("/reader/v1/media/") + digestA + QStringLiteral(".jpg"), QStringLiteral("image/jpeg"));
    figure.cachedPreview = std::move(cachedPreview);
    return figure;
}

inline ReaderPilotEdition::Block block(
    qint64 id, const QString &kind, const QString &text, std::optional<Url> url = std::nullopt)
{
    return {id, kind, text, std::move(url)};
}

inline ReaderPilotEdition::Section section(const QString &id, qint64 level, qint64 blockId)
{
    return {id, level, id + QStringLiteral(" title"), blockId};
}

inline Node textNode(const QString &text)
{
    Node node;
    node.type = QStringLiteral("text");
    node.text = text;
    return node;
}

inline Node node(const QString &type, std::initializer_list<Node> children = {})
{
    Node node;
    node.type = type;
    if (children.size() > 0)
        node.children = QList<Node>(children);
    return node;
}

inline Node imageNode(const Url &url)
{
    Node image = node(QStringLiteral("image"));
    image.url = url;
    image.editDetails().alt = QStringLiteral("image alt");
    return image;
}

// An edition with no blocks, sections, figures or rich text.
inline ReaderPilotEdition edition()
{
    ReaderPilotEdition edition;
    edition.schemaVersion = 1;
    edition.id = QStringLiteral("blog:post");
    edition.locale = Language::en;
    edition.readingLocale = Language::en;
    edition.url = websiteURL(QStringLiteral("/en/blog/post/"));
    edition.publication.version = QStringLiteral("1.0");
    return edition;
}

// The same with a rich text of version 1 made of `nodes`.
inline ReaderPilotEdition edition(QList<Node> nodes)
{
    ReaderPilotEdition result = edition();
    result.richText = PilotRichText {1, std::move(nodes)};
    return result;
}

} // namespace nvl::editiontest
