#include "dashboard/data/DashboardLabels.h"

#include "dashboard/data/DesktopDashboardTheme.h"

#include <QStringView>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

struct SectionTitle
{
    QStringView key;
    QStringView zh;
    QStringView en;
};

// The sections the dashboard names in its own words. "skills" is titled with the
// English word in both columns, so it reads "Skill" in every language until the
// translations name it.
constexpr SectionTitle sectionTitles[] = {
    {u"cover", u"平台首页", u"Platform cover"},
    {u"home", u"研究与思想首页", u"Research home"},
    {u"blog", u"博客", u"Blog"},
    {u"meditation", u"修悟", u"Reflection"},
    {u"journal", u"智库", u"Think tank"},
    {u"papers", u"论文", u"Papers"},
    {u"books", u"图书", u"Books"},
    {u"about", u"关于", u"About"},
    {u"services", u"专业服务", u"Services"},
    {u"solutions", u"解决方案", u"Solutions"},
    {u"navigation", u"资源导航", u"Resources"},
    {u"app", u"移动阅读", u"Mobile reader"},
    {u"apps", u"应用", u"Apps"},
    {u"music", u"音乐", u"Music"},
    {u"skills", u"Skill", u"Skill"},
    {u"other", u"未公开路径汇总", u"Unpublished paths"},
    {u"governance", u"治理", u"Governance"},
    {u"research", u"研究", u"Research"},
    {u"contact", u"联系", u"Contact"},
    {u"products", u"产品", u"Products"},
    {u"bitcoin", u"比特币", u"Bitcoin"},
    {u"gold", u"黄金", u"Gold"},
    {u"capital", u"资本", u"Capital"},
    {u"financing", u"融资", u"Financing"},
    {u"disclosure", u"披露", u"Disclosure"},
    {u"post-investment", u"投后披露", u"Post-investment disclosure"},
};

const SectionTitle *sectionTitle(QStringView key)
{
    for (const SectionTitle &row : sectionTitles) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

// Each white-space separated word with its first letter in upper case and the rest in
// lower case, in `locale`; "-" counts as a space.
QString capitalisedSectionKey(const QString &key, const QLocale &locale)
{
    QString spaced = key;
    spaced.replace(u'-', u' ');
    QString result;
    result.reserve(spaced.size());
    qsizetype index = 0;
    while (index < spaced.size()) {
        if (spaced.at(index).isSpace()) {
            result.append(spaced.at(index));
            ++index;
            continue;
        }
        qsizetype end = index;
        while (end < spaced.size() && !spaced.at(end).isSpace())
            ++end;
        // The first letter is a whole code point, also outside the basic plane.
        const qsizetype firstLength = spaced.at(index).isHighSurrogate() && index + 1 < end ? 2 : 1;
        result.append(locale.toUpper(spaced.mid(index, firstLength)));
        result.append(locale.toLower(spaced.mid(index + firstLength, end - index - firstLength)));
        index = end;
    }
    return result;
}

} // namespace

QColor dashboardSiteColor(QStringView siteId)
{
    return DesktopDashboardTheme::siteColor(siteId);
}

QString dashboardSiteName(QStringView siteId, DesktopDashboardLanguage)
{
    if (siteId == u"asset")
        return u"PELLAR Asset"_s;
    if (siteId == u"union")
        return u"ZURAROVEDAZ"_s;
    return u"Orlen K.M."_s;
}

QString dashboardSectionName(const QString &key, const QString &fallback, DesktopDashboardLanguage language)
{
    const bool chinese = language == DesktopDashboardLanguage::zh;
    if (chinese && fallback != key)
        return fallback;
    if (key == u"about" && fallback == u"关于我")
        return language.text(u"关于我"_s, u"About me"_s);
    if (const SectionTitle *row = sectionTitle(key))
        return language.text(row->zh.toString(), row->en.toString());
    if (chinese || fallback == key)
        return fallback;
    return capitalisedSectionKey(key, language.locale());
}

} // namespace nvl
