#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// Analytics snapshot documents for the dashboard's tests and benchmarks, made by one
// seeded generator so that both see the same documents.
namespace nvl::snapshots {

// The host each site id must carry; the documents are made for whatever hosts the build
// configured.
struct SiteHosts
{
    QString asset;
    QString unionSite;
    QString personal;
};

// A small valid document: sites listed personal, asset, union; unknown members at several
// levels; a count row with "value": null; an empty "metrics" object; a quality map with an
// extra boolean member; a short monthly history.
QJsonObject validMinObject(const SiteHosts &hosts);
QByteArray validMin(const SiteHosts &hosts);

// A valid document of a usual size: 90 days, 500 pages and 200 rows in every other list
// of each website, 63 months of history.
QByteArray typical(const SiteHosts &hosts, quint32 seed = 20260301);

// The largest valid document: every list of every website at 10,000 rows except the
// daily rows, which the 90-day period bounds, and 1,200 months of history per website
// (so the period ends in 2119-12). Some paths and labels are longer than 4,096 UTF-16
// units while within 4,096 characters, so that their characters are counted, and a few
// of them also hold more than 4,096 code points, so that they are segmented.
QByteArray worst(const SiteHosts &hosts, quint32 seed = 20260301);

// A change of a valid document: `rule` names the rule the document breaks first ("T5",
// "S8", "H6"), or is empty when the document is still valid (the passing side of a
// boundary pair).
struct Mutation
{
    QString name;
    std::optional<QString> rule;
    QByteArray document;
};

// One document per rule, each breaking that rule first, and the boundary pairs around the
// rules' limits, all made from validMin.
QList<Mutation> mutations(const SiteHosts &hosts);

// Editing a document by a path of member names and array indexes joined by "/"
// ("sites/0/daily/1/date"). setAt creates a missing last member; removeAt drops it.
void setAt(QJsonObject &document, const QString &path, const QJsonValue &value);
void removeAt(QJsonObject &document, const QString &path);
QByteArray toDocument(const QJsonObject &document);

} // namespace nvl::snapshots
