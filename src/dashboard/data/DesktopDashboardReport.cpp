/*
 * Defines the report's fixed texts and orders, and the identity strings that tell its rows apart.
 */
#include "dashboard/data/DesktopDashboardReport.h"

using namespace Qt::StringLiterals;

namespace nvl {

// These are initialised at program start, in no set order relative to other source files, so
// another file's static initialiser must not read them.
const QString DesktopDashboardReport::bucketPath = u"[其他路径汇总]"_s;
const QString DesktopDashboardReport::bucketSection = u"other"_s;
const QString DesktopDashboardReport::bucketTitle = u"未公开路径汇总"_s;
const QString DesktopDashboardReport::coverSection = u"cover"_s;
const QString DesktopDashboardReport::coverTitle = u"平台首页"_s;

const QStringList &DesktopDashboardReport::terminalOrder()
{
    // The position is the rank; a text not listed has indexOf -1, which would sort before "web".
    static const QStringList order = {u"web"_s, u"iphone"_s, u"macos"_s, u"android"_s, u"windows"_s};
    return order;
}

const QStringList &DesktopDashboardReport::qualityFlagOrder()
{
    static const QStringList order
        = {u"subjectToThresholding"_s, u"dataLossFromOtherRow"_s, u"sampled"_s, u"truncated"_s};
    return order;
}

QString DesktopDashboardReport::TrendPoint::identity() const
{
    return siteID + u'/' + date;
}

QString DesktopDashboardReport::ContentPage::identity() const
{
    // No separator is added: a path starting with "/" brings its own, and bucketPath follows the
    // site id directly.
    return siteID + path;
}

QString DesktopDashboardReport::ContentSection::identity() const
{
    return siteID + u'/' + section;
}

QString DesktopDashboardReport::LanguageRow::identity() const
{
    // An absent section and an empty one give the same identity, such as "union//en".
    return siteID + u'/' + section.value_or(QString()) + u'/' + language;
}

QString DesktopDashboardReport::SourceFlow::identity() const
{
    return siteID + u'/' + source;
}

QString DesktopDashboardReport::CountryFlow::identity() const
{
    return siteID + u'/' + country;
}

QString identity(const DesktopDashboardReport::CountRow &row)
{
    // Only an absent name falls back to the label; a present but empty name stays empty.
    return row.name.value_or(row.label);
}

bool isBasicEvent(const DesktopDashboardReport::CountRow &row)
{
    // A row without a name counts as basic when its label matches exactly.
    const QString text = identity(row);
    return text == u"page_view"_s || text == u"session_start"_s || text == u"user_engagement"_s;
}

} // namespace nvl
