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

// Audience page.
inline constexpr DashboardText sourcesTitle {u"来源与平台", u"Sources & platforms"};
inline constexpr DashboardText sourcesSubtitle {
    u"流线粗细表示来源报表中的会话数", u"Line width represents reported sessions."};
inline constexpr DashboardText sourcesNote {u"来源仅高亮关联；设备和事件仍为当前平台全量",
    u"Source selection highlights connections. Device and event counts keep the current platform scope."};
inline constexpr DashboardText devicesTitle {u"访问设备", u"Visitor devices"};
inline constexpr DashboardText devicesSubtitle {
    u"按设备类别的活跃用户分项", u"Reported active users by device category"};
inline constexpr DashboardText eventsTitle {u"互动行为", u"Events"};
inline constexpr DashboardText eventsSubtitle {
    u"事件次数 · 不是访客转化漏斗", u"Event counts, not a conversion funnel"};
inline constexpr DashboardText hideBasicEvents {u"收起基础事件", u"Hide basic events"};
inline constexpr DashboardText showAllEvents {u"显示全部事件", u"Show all events"};
inline constexpr DashboardText mobile {u"手机", u"Mobile"};
inline constexpr DashboardText desktop {u"电脑", u"Desktop"};
inline constexpr DashboardText tablet {u"平板", u"Tablet"};
inline constexpr DashboardText tv {u"电视", u"TV"};
inline constexpr DashboardText noDataForPeriod {u"本期暂无数据", u"No data for this period"};

// Every label above.
const QList<DashboardText> &all();

} // namespace DashboardTexts

} // namespace nvl
