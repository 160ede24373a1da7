/*
 * Holds the dashboard's wording as compile-time pairs of Chinese and English, so that a page names
 * a label and leaves the choice of language to text(). The constants are inline, which gives the
 * whole program one object per label, and references to them stay valid throughout. Labels
 * particular to the terminals page and the detail sheets sit in nested namespaces, where they can
 * reuse a short name such as `title` with other words.
 */
#pragma once

#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QString>

namespace nvl {

// One label of the dashboard, written as its Chinese and English pair.
struct DashboardText
{
    // Both pointers must lead to zero-terminated UTF-16 text that outlives the label, because the
    // struct does not own it. String literals meet this.
    const char16_t *zh;
    const char16_t *en;

    // Compares the two pointers, not the characters. A label equals itself and its copies, but two
    // labels written with the same words, such as `comparison` and `comparePlatforms`, may or may
    // not be equal, depending on whether the compiler merges the literals.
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
inline constexpr DashboardText reportStatus {u"报表状态", u"Report status"};

// Controls and router.
inline constexpr DashboardText allPlatforms {u"三平台总览", u"All platforms"};
inline constexpr DashboardText switchView {u"切换数据视图", u"Switch analytics view"};
// This label and the next four are the page titles that title(DashboardPage) returns, so a change
// shows wherever a page is named.
inline constexpr DashboardText overview {u"运营总览", u"Overview"};
inline constexpr DashboardText content {u"内容表现", u"Content"};
inline constexpr DashboardText audience {u"访客与来源", u"Audience & sources"};
// Has the same Chinese words as terminalsPage::title but other English ones, so one cannot replace
// the other.
inline constexpr DashboardText terminals {u"终端数据", u"Platforms & devices"};
inline constexpr DashboardText world {u"世界地图", u"World map"};
inline constexpr DashboardText footerSource {u"Google Analytics Data API 只读聚合 · 非实时",
    u"Google Analytics Data API · Read-only aggregates · Not real-time"};
// Someone active on two platforms counts twice: 100 and 50 users with 20 in common give 150, not
// 130.
inline constexpr DashboardText footerUsers {
    u"各平台用户数合计未跨平台去重", u"Combined users are not deduplicated across platforms."};

// The parts still being built.
inline constexpr DashboardText contentFilter {u"内容筛选", u"Content filter"};

// The detail sheets' titles (the methodology sheet's is the strip's button) and their closing.
inline constexpr DashboardText monthly {u"每月关键数据", u"Monthly key metrics"};
// Title of the comparison sheet. `comparePlatforms` below has the same words but is a label of its
// own, so a new wording has to be entered in both places.
inline constexpr DashboardText comparison {u"平台访问质量对比", u"Compare platforms"};
inline constexpr DashboardText sections {u"完整栏目明细", u"All section records"};
inline constexpr DashboardText close {u"关闭", u"Close"};

// The terminals page.
namespace terminalsPage {
inline constexpr DashboardText title {u"终端数据", u"Terminal analytics"};
// Subtitle of the terminals panel while the site is "all"; the next label takes its place for a
// single website.
inline constexpr DashboardText allSites {u"三平台分终端合计", u"Terminal totals across all platforms"};
inline constexpr DashboardText oneSite {u"当前平台终端明细", u"Terminal data for this platform"};
inline constexpr DashboardText totalSessions {u"会话总数", u"Total sessions"};
// Used twice, for the total and for the views on the website's card. `appViews` likewise serves
// the total and the cards of the other terminals.
inline constexpr DashboardText webViews {u"网页浏览", u"Web pageviews"};
inline constexpr DashboardText appViews {u"应用屏幕浏览", u"App screen views"};
inline constexpr DashboardText note {u"仅汇总已取得的数据，网页与应用浏览分列。",
    u"Only reported data are aggregated. Web pageviews and app screen views are shown separately."};
inline constexpr DashboardText web {u"网站", u"Website"};
inline constexpr DashboardText android {u"安卓", u"Android"};
// Status line of a "ready" terminal, the only status whose card also shows figures. The status
// "no_data" has no label in this group and takes the shared `noData`.
inline constexpr DashboardText ready {u"已接入 GA4", u"Connected to GA4"};
inline constexpr DashboardText pendingSetup {u"待接入 GA4", u"GA4 setup pending"};
inline constexpr DashboardText awaitingSnapshot {u"等待统计快照更新", u"Waiting for updated snapshot"};
// Also the answer for a status that dashboardTerminalStatus() does not know.
inline constexpr DashboardText undeveloped {u"应用未开发", u"App not developed"};
// Follows the figures, as in "2 / 3 platforms reporting", hence the small first letter in English.
// The space before it is added by the card.
inline constexpr DashboardText reporting {u"平台有终端统计", u"platforms reporting"};
} // namespace terminalsPage

// The detail sheets' bodies.
namespace detailSheets {
// Neighbouring literals are joined without a separator, so the space at the end of a piece is part
// of the text; without it "time" and "zone" would run together.
inline constexpr DashboardText methodology1 {
    u"本页使用北京或香港发布的同一口径 GA4 统计快照。统计周期和时区随快照提供。",
    u"This view reads the regional GA4 snapshot using the same reporting definitions. The reporting period and time "
    u"zone come from the snapshot."};
// States how the figures are to be read: 300 engaged sessions out of 500 are a rate of 60%, while
// users are simply summed.
inline constexpr DashboardText methodology2 {u"各平台活跃用户相加，未跨平台去重；互动率由感兴趣会话除以访问会话。",
    u"Active users are added across platforms without deduplication. Engagement rate divides engaged sessions by "
    u"sessions."};
// Sources count sessions and devices count users, so the totals of the two need not agree: one
// user can have several sessions.
inline constexpr DashboardText methodology3 {
    u"内容语言按页面路径识别。访问来源按会话汇总，设备及地区按活跃用户分项展示。",
    u"Content language comes from page paths. Sources use sessions. Devices and regions report active users."};
inline constexpr DashboardText methodology4 {u"地图显示国家或地区汇总。没有可定位位置的分项保留在列表中。",
    u"The map shows regional aggregates. Rows with no geographic position remain in the list."};
// Warns that the current month is incomplete, so it can look lower than a full month beside it.
inline constexpr DashboardText monthlyParagraph {u"按自然月汇总，从首个有记录月份开始；当前月截至统计日期。",
    u"Independent calendar-month reports begin with the first month of data. The current month ends on the reporting "
    u"date."};
// Not interchangeable with the outer `engagementRate`: the English is the same, but the Chinese
// wording differs.
inline constexpr DashboardText engagementRate {u"互动率", u"Engagement rate"};
inline constexpr DashboardText metric {u"比较指标", u"Metric"};
} // namespace detailSheets

// Overview page, and the empty state and month card that other pages share.
inline constexpr DashboardText noData {u"本期暂无数据", u"No data for this period"};
// Also the caption of the sessions figure on each ready terminal card, so a new wording shows
// there too.
inline constexpr DashboardText sessions {u"访问会话", u"Sessions"};
inline constexpr DashboardText pageviews {u"页面浏览", u"Pageviews"};
// Says that the figure is a sum over platforms, which the plain `activeUsers` does not.
inline constexpr DashboardText combinedUsers {u"各平台活跃用户数合计", u"Combined active users"};
inline constexpr DashboardText activeUsers {u"活跃用户", u"Active users"};
inline constexpr DashboardText engagementRate {u"感兴趣的访问占比", u"Engagement rate"};
inline constexpr DashboardText briefTitle {u"数据摘要", u"Data brief"};
inline constexpr DashboardText leadingPlatform {u"领先平台", u"Leading platform"};
inline constexpr DashboardText shareOfSessions {u"会话占比", u"Share of sessions"};
inline constexpr DashboardText trafficTrend {u"访问态势", u"Traffic trend"};
inline constexpr DashboardText dailySessions {u"每日会话 · 按平台对照", u"Daily sessions by platform"};
// A gap means that no report exists for the day; a zero would claim a day without visits.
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
// Weighting matters when the platforms differ in size: 10 s over 300 sessions and 30 s over 100
// average 15 s, while the plain mean would be 20 s.
inline constexpr DashboardText qualityNote {u"活跃用户合计未跨平台去重；平均互动时长按会话加权",
    u"Combined users are not deduplicated. Average engagement time is weighted by sessions."};
inline constexpr DashboardText through {u"截至", u"Through"};
// The English equals terminalsPage::reporting, but the Chinese there speaks of terminal
// statistics, so the two stay apart.
inline constexpr DashboardText platformsReporting {u"平台有记录", u"platforms reporting"};

// Content page.
inline constexpr DashboardText allLanguages {u"全部语言", u"All languages"};
// Covers paths with an unknown language as well as paths without a prefix; `unprefixedNote`
// explains the group to the reader.
inline constexpr DashboardText otherLanguage {u"其他／无前缀", u"Other / unprefixed"};
inline constexpr DashboardText showAllSections {u"返回全部栏目", u"Show all sections"};
inline constexpr DashboardText contentAttention {u"内容关注分布", u"Content attention"};
inline constexpr DashboardText contentAttentionNote {
    u"矩形面积表示栏目浏览量 · 点击展开", u"Rectangle area shows section views. Tap to explore."};
inline constexpr DashboardText sectionGrouping {u"按平台与一级栏目归组，当前数据不提供单篇文章排行",
    u"Grouped by platform and top-level section. Individual articles are not ranked."};
inline constexpr DashboardText languageMatrix {u"内容语言矩阵", u"Content language matrix"};
inline constexpr DashboardText languageMatrixNote {
    u"色阶表示浏览量 · 显示全部语言分组", u"Color intensity shows views for each language group."};
inline constexpr DashboardText platformLanguages {u"平台内容语言全量", u"Platform-wide content languages"};
// Tells the reader not to expect these totals to match the selected section, as they come from
// another report.
inline constexpr DashboardText platformLanguagesNote {u"语言全量来自独立报表，不代表所选栏目的语言数量。",
    u"Language totals come from a separate report and do not represent the selected section."};
// The language is that of the page's path and says nothing about the visitor's own: someone
// reading an English page counts as English here.
inline constexpr DashboardText unprefixedNote {u"无语言前缀或未识别路径单列，不代表访客语言",
    u"Unrecognized or unprefixed paths are grouped separately. These are content languages."};

// Audience page.
inline constexpr DashboardText sourcesTitle {u"来源与平台", u"Sources & platforms"};
inline constexpr DashboardText sourcesSubtitle {
    u"流线粗细表示来源报表中的会话数", u"Line width represents reported sessions."};
// Explains why device and event figures stay the same when a source is picked.
inline constexpr DashboardText sourcesNote {u"来源仅高亮关联；设备和事件仍为当前平台全量",
    u"Source selection highlights connections. Device and event counts keep the current platform scope."};
inline constexpr DashboardText devicesTitle {u"访问设备", u"Visitor devices"};
inline constexpr DashboardText devicesSubtitle {
    u"按设备类别的活跃用户分项", u"Reported active users by device category"};
inline constexpr DashboardText eventsTitle {u"互动行为", u"Events"};
// Events are counted, not people, so one visitor can add many and the rows do not form successive
// steps.
inline constexpr DashboardText eventsSubtitle {
    u"事件次数 · 不是访客转化漏斗", u"Event counts, not a conversion funnel"};
inline constexpr DashboardText hideBasicEvents {u"收起基础事件", u"Hide basic events"};
inline constexpr DashboardText showAllEvents {u"显示全部事件", u"Show all events"};
inline constexpr DashboardText mobile {u"手机", u"Mobile"};
inline constexpr DashboardText desktop {u"电脑", u"Desktop"};
inline constexpr DashboardText tablet {u"平板", u"Tablet"};
inline constexpr DashboardText tv {u"电视", u"TV"};

// Every label above.
const QList<DashboardText> &all();

} // namespace DashboardTexts

} // namespace nvl
