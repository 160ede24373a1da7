/*
 * Holds the dashboard's fixed lookup tables and the month arithmetic of its calendar. Both tables
 * and the calendar are function-local statics: each is built on the first call, once even when
 * threads race, and handed out by const reference. Callers therefore share one instance for the
 * rest of the run.
 */
#include "dashboard/data/DashboardTables.h"

using namespace Qt::StringLiterals;

namespace nvl {

const QHash<QString, QHash<QString, QString>> &publicSections()
{
    // A QHash keeps no order, so walking it does not give the sections in the order written here.
    // A key repeated within one site's list would silently keep its last title.
    static const QHash<QString, QHash<QString, QString>> sections {
        {u"personal"_s,
            {
                {u"home"_s, u"研究与思想首页"_s},
                {u"blog"_s, u"博客"_s},
                {u"meditation"_s, u"修悟"_s},
                {u"journal"_s, u"智库"_s},
                {u"papers"_s, u"论文"_s},
                {u"books"_s, u"图书"_s},
                {u"about"_s, u"关于我"_s},
                {u"services"_s, u"专业服务"_s},
                {u"solutions"_s, u"解决方案"_s},
                {u"skills"_s, u"Skill"_s},
                {u"tools"_s, u"工具"_s},
                {u"music"_s, u"音乐"_s},
                {u"apps"_s, u"应用"_s},
                {u"app"_s, u"移动阅读"_s},
                {u"navigation"_s, u"资源导航"_s},
                {u"privacy"_s, u"隐私说明"_s},
            }},
        {u"union"_s,
            {
                {u"research"_s, u"研究"_s},
                {u"services"_s, u"专业服务"_s},
                {u"solutions"_s, u"解决方案"_s},
                {u"about"_s, u"关于"_s},
                {u"contact"_s, u"联系"_s},
                {u"resources"_s, u"资源枢纽"_s},
                {u"products"_s, u"产品"_s},
                {u"education"_s, u"教育"_s},
                {u"community"_s, u"社区"_s},
                {u"knowledge"_s, u"知识"_s},
                {u"people"_s, u"人物"_s},
                {u"m"_s, u"移动入口"_s},
            }},
        {u"asset"_s,
            {
                {u"about"_s, u"关于"_s},
                {u"bitcoin"_s, u"比特币研究"_s},
                {u"gold"_s, u"黄金研究"_s},
                {u"capital"_s, u"资本业务"_s},
                {u"governance"_s, u"治理"_s},
                {u"investment"_s, u"投资说明"_s},
                {u"qrv"_s, u"QRV"_s},
                {u"post-investment"_s, u"投后披露"_s},
                {u"research"_s, u"投研"_s},
                {u"financing"_s, u"投融资"_s},
                {u"site-map"_s, u"平台地图"_s},
            }},
    };
    return sections;
}

const QHash<QString, QString> &languageCodes()
{
    // Values are lower case because DesktopDashboardLanguage::fromRaw compares letter case: "EN"
    // here would name no language there.
    static const QHash<QString, QString> codes {
        {u"中文"_s, u"zh"_s},
        {u"英语"_s, u"en"_s},
        {u"日语"_s, u"ja"_s},
        {u"韩语"_s, u"ko"_s},
        {u"泰语"_s, u"th"_s},
        {u"越南语"_s, u"vi"_s},
        {u"印尼语"_s, u"id"_s},
    };
    return codes;
}

QDateTime UtcCalendar::startOfMonth(const QDateTime &instant) const
{
    // The day is taken in UTC before the month is read: 00:30 on 1 March at UTC+8 is still 16:30
    // on the last day of February, so the result is 1 February.
    const QDate day = date(instant);
    return startOfDay(QDate(day.year(), day.month(), 1));
}

const UtcCalendar &utcCalendar()
{
    // The class has no data members, so sharing one object between threads needs no lock.
    static const UtcCalendar calendar;
    return calendar;
}

} // namespace nvl
