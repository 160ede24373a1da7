#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QString>

namespace nvl {

// One label of the dashboard, written as its Chinese and English pair.
struct DashboardText
{
    const char16_t *zh;
    const char16_t *en;

    bool operator==(const DashboardText &) const = default;
};

// The label in `language`: DesktopDashboardLanguage::text of the pair.
QString text(DesktopDashboardLanguage language, const DashboardText &pair);

// The dashboard pages' labels, in one place so that every Chinese text can be checked for
// its translations in the bundle's "Dashboard/ui-translations.json".
namespace DashboardTexts {

// Screen.
inline constexpr DashboardText observatory {u"数据观测舱", u"Data observatory"};
inline constexpr DashboardText refresh {u"刷新", u"Refresh"};
inline constexpr DashboardText title {u"平台运营概览", u"Platform overview"};
inline constexpr DashboardText subtitle {u"跨平台的数据视野", u"A connected view of your platforms"};
inline constexpr DashboardText summary {
    u"访问、内容与用户，一处看清。", u"Traffic, content, and audience in one view."};
inline constexpr DashboardText source {u"GA4 统计快照 · 非实时", u"GA4 snapshot · Not real-time"};
inline constexpr DashboardText methodology {u"口径说明", u"Methodology"};
inline constexpr DashboardText beijing {u"北京", u"Beijing"};
inline constexpr DashboardText hongKong {u"香港", u"Hong Kong"};
inline constexpr DashboardText updated {u"更新于", u"Updated"};
inline constexpr DashboardText privacyThreshold {u"隐私阈值", u"Privacy threshold"};
inline constexpr DashboardText dataLoss {u"其他行数据损失", u"Data loss in other rows"};
inline constexpr DashboardText sampled {u"抽样", u"Sampled"};
inline constexpr DashboardText truncated {u"截断", u"Truncated"};
inline constexpr DashboardText syncing {u"正在同步统计快照", u"Syncing analytics snapshot"};
inline constexpr DashboardText previousSnapshot {u"上次快照仍可查看", u"Previous snapshot remains available"};
inline constexpr DashboardText fallbackNode {u"已切换备用节点", u"Connected to the fallback node"};
inline constexpr DashboardText unavailable {u"统计快照加载失败", u"Analytics snapshot unavailable"};

// Controls and router.
inline constexpr DashboardText allPlatforms {u"三平台总览", u"All platforms"};
inline constexpr DashboardText switchView {u"切换数据视图", u"Switch analytics view"};
inline constexpr DashboardText overview {u"运营总览", u"Overview"};
inline constexpr DashboardText content {u"内容表现", u"Content"};
inline constexpr DashboardText audience {u"访客与来源", u"Audience & sources"};
inline constexpr DashboardText terminals {u"终端数据", u"Platforms & devices"};
inline constexpr DashboardText world {u"世界地图", u"World map"};
inline constexpr DashboardText footerSource {u"Google Analytics Data API 只读聚合 · 非实时",
    u"Google Analytics Data API · Read-only aggregates · Not real-time"};
inline constexpr DashboardText footerUsers {
    u"各平台用户数合计未跨平台去重", u"Combined users are not deduplicated across platforms."};

// The parts still being built.
inline constexpr DashboardText notBuilt {u"尚未完成", u"not built yet"};
inline constexpr DashboardText keyFigures {u"核心指标", u"Key figures"};
inline constexpr DashboardText dataBrief {u"数据简报", u"Data brief"};
inline constexpr DashboardText contentFilter {u"内容筛选", u"Content filter"};
inline constexpr DashboardText monthly {u"月度记录", u"Monthly history"};
inline constexpr DashboardText comparison {u"平台对比", u"Platform comparison"};
inline constexpr DashboardText sections {u"全部栏目", u"All sections"};

// Overview page, and the empty state and month card that other pages share.
inline constexpr DashboardText noData {u"本期暂无数据", u"No data for this period"};
inline constexpr DashboardText sessions {u"访问会话", u"Sessions"};
inline constexpr DashboardText pageviews {u"页面浏览", u"Pageviews"};
inline constexpr DashboardText combinedUsers {u"各平台活跃用户数合计", u"Combined active users"};
inline constexpr DashboardText activeUsers {u"活跃用户", u"Active users"};
inline constexpr DashboardText engagementRate {u"感兴趣的访问占比", u"Engagement rate"};
inline constexpr DashboardText briefTitle {u"数据摘要", u"Data brief"};
inline constexpr DashboardText leadingPlatform {u"领先平台", u"Leading platform"};
inline constexpr DashboardText shareOfSessions {u"会话占比", u"Share of sessions"};
inline constexpr DashboardText trafficTrend {u"访问态势", u"Traffic trend"};
inline constexpr DashboardText dailySessions {u"每日会话 · 按平台对照", u"Daily sessions by platform"};
inline constexpr DashboardText trendNote {u"逐日报表与周期汇总分别保留原值，缺失日期不补零",
    u"Daily and period reports retain their reported totals. Missing days are not filled with zeros."};
inline constexpr DashboardText visitQuality {u"访问质量", u"Visit quality"};
inline constexpr DashboardText qualitySubtitle {u"规模之外，也看互动", u"Engagement alongside traffic"};
inline constexpr DashboardText engagedSessions {u"感兴趣会话", u"Engaged sessions"};
inline constexpr DashboardText averageEngagement {u"每次访问平均互动", u"Average engagement per session"};
inline constexpr DashboardText seconds {u"秒", u"s"};
inline constexpr DashboardText viewsPerSession {u"每会话浏览", u"Views per session"};
inline constexpr DashboardText totalEvents {u"总事件", u"Total events"};
inline constexpr DashboardText comparePlatforms {u"平台访问质量对比", u"Compare platforms"};
inline constexpr DashboardText lastTwoMonths {u"近两个月汇总", u"Last two months"};
inline constexpr DashboardText viewMore {u"查看更多", u"View more"};
inline constexpr DashboardText noMonthlyReport {u"暂无月度记录", u"No monthly report"};
inline constexpr DashboardText qualityNote {u"活跃用户合计未跨平台去重；平均互动时长按会话加权",
    u"Combined users are not deduplicated. Average engagement time is weighted by sessions."};
inline constexpr DashboardText through {u"截至", u"Through"};
inline constexpr DashboardText platformsReporting {u"平台有记录", u"platforms reporting"};

// Every label above.
const QList<DashboardText> &all();

} // namespace DashboardTexts

} // namespace nvl
