#pragma once

#include <QList>
#include <QString>

namespace nvl {

// An outside website of the author's organisation, shown as a partner tile.
struct LandingPartner
{
    // Shown verbatim, in every language.
    QString name;
    // The LandingCopy key of the caption.
    QString captionKey;
    // The root page of the site; a build setting.
    QString url;

    bool operator==(const LandingPartner &) const = default;

    // The union site ("ZURAROVEDAZ") and the asset site ("PELLAR Asset"), in this order.
    static const QList<LandingPartner> &organisation();
};

} // namespace nvl
