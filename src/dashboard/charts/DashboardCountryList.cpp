/*
 * Shows a map report as a heading, notes, a summary, an optional card for one country and a set of
 * rows, and keeps them in step with a host. build() makes the lasting widgets once; refresh() then
 * pulls the report and state from the host, compares them with what was last shown and redoes only
 * the parts that differ. Clicks go the other way, out through the host's callbacks, and change
 * nothing here until refresh() runs again. The header is arranged separately, on each resize,
 * since it depends on width alone.
 */
#include "dashboard/charts/DashboardCountryList.h"

#include "dashboard/charts/DashboardCountryRows.h"
#include "dashboard/charts/DashboardICU.h"
#include "dashboard/charts/DashboardMeasuredLabel.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardFonts.h"
#include "platform/ui/PlainWidgets.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

using Row = DesktopDashboardMapReport::Row;

QLabel *label(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *result = new DashboardMeasuredLabel(text, parent);
    result->setFont(font);
    setForeground(result, color);
    return result;
}

QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

// The chosen country's card: its name, a line per website value and the note on its place.
class DetailCard final : public QWidget
{
public:
    // The row is read only while the card is built and not kept, so a changed row needs a new
    // card; rebuildDetail() makes one.
    DetailCard(const Row &row, DesktopDashboardLanguage language, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"dashboard-world-country-detail"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        auto *name = label(displayName(row, language), dashboardFont(TextStyle::subheadline, QFont::DemiBold),
            DesktopDashboardTheme::ink, this);
        name->setObjectName(u"name"_s);
        name->setWordWrap(true);
        column->addWidget(name);
        for (const auto &value : row.values) {
            auto *line = new QHBoxLayout;
            // A value without a site name is still listed, under the general wording for active
            // users.
            const QString site
                = value.siteName.isEmpty() ? language.text(u"活跃用户"_s, u"Active users"_s) : value.siteName;
            auto *siteLabel = label(site, dashboardFont(12), DesktopDashboardTheme::ink, this);
            siteLabel->setObjectName(u"site"_s);
            siteLabel->setWordWrap(true);
            auto *number = label(
                DashboardICU::number(value.value, language), dashboardFont(12), DesktopDashboardTheme::ink, this);
            number->setObjectName(u"value"_s);
            // The stretch gives the site name all the spare width, so it can wrap while the number
            // stays whole at the right edge.
            line->addWidget(siteLabel, 1);
            line->addWidget(number, 0, Qt::AlignRight | Qt::AlignVCenter);
            column->addLayout(line);
        }
        auto *note = label(
            DashboardCountryList::placeNote(row, language), dashboardFont(11), DesktopDashboardTheme::muted, this);
        note->setObjectName(u"note"_s);
        note->setWordWrap(true);
        column->addWidget(note);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter.fillPath(card, faded(DesktopDashboardTheme::cyan, 0.07));
        painter.strokePath(card, QPen(faded(DesktopDashboardTheme::cyan, 0.27), 1));
    }
};

} // namespace

// The report and state callbacks must be set and ready to answer before construction, because
// refresh() calls both here without checking them. build() has to come first, as refresh() writes
// into the widgets it makes.
DashboardCountryList::DashboardCountryList(Host host, DesktopDashboardLanguage language, QWidget *parent)
    : QWidget(parent)
    , m_host(std::move(host))
    , m_language(language)
{
    setObjectName(u"dashboard-world-country-list"_s);
    build();
    refresh();
}

void DashboardCountryList::build()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(10);

    m_header = new QBoxLayout(QBoxLayout::LeftToRight);
    QBoxLayout *header = m_header;
    header->setSpacing(8);
    auto *title = label(m_language.text(u"国家与地区"_s, u"Countries and regions"_s),
        dashboardFont(TextStyle::headline, QFont::Bold), DesktopDashboardTheme::ink, this);
    title->setObjectName(u"title"_s);
    title->setWordWrap(true);
    setDashboardAccessibleKind(title, DashboardAccessibleKind::heading);
    m_title = title;
    header->addWidget(title, 1, Qt::AlignVCenter);
    // A single ampersand in a button's text marks a shortcut letter and is not drawn; doubled, it
    // shows as one.
    auto *showAll
        = new QPushButton(m_language.text(u"显示全部地区"_s, u"Show all regions"_s).replace(u'&', u"&&"_s), this);
    showAll->setObjectName(u"dashboard-world-show-all-regions"_s);
    showAll->setFlat(true);
    showAll->setFont(dashboardFont(12, QFont::Medium));
    showAll->setMinimumHeight(44);
    showAll->setCursor(Qt::PointingHandCursor);
    QPalette palette = showAll->palette();
    palette.setColor(QPalette::ButtonText, DesktopDashboardTheme::cyan);
    showAll->setPalette(palette);
    // This callback and the row one may be left empty; the click then does nothing.
    connect(showAll, &QPushButton::clicked, this, [this] {
        if (m_host.showAllRegions)
            m_host.showAllRegions();
    });
    m_showAll = showAll;
    header->addWidget(showAll, 0, Qt::AlignVCenter);
    m_layout->addLayout(header);

    auto *note = label(m_language.text(u"各平台活跃用户分项合计 · 未跨平台去重"_s,
                           u"Active-user subtotals · No deduplication across platforms"_s),
        dashboardFont(12), DesktopDashboardTheme::muted, this);
    note->setObjectName(u"note"_s);
    note->setWordWrap(true);
    m_layout->addWidget(note);

    // Starts empty; refresh() fills it from the report and hides it while the report has no rows.
    m_summary = label({}, dashboardFont(TextStyle::caption, QFont::Normal), DesktopDashboardTheme::muted, this);
    m_summary->setObjectName(u"summary"_s);
    m_summary->setWordWrap(true);
    m_layout->addWidget(m_summary);

    m_rows = new DashboardCountryRows(
        m_language,
        [this](const Row &row) {
            if (m_host.choose)
                m_host.choose(row);
        },
        this);
    m_rows->setAccessibleName(title->text());
    m_layout->addWidget(m_rows);
}

void DashboardCountryList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeHeader();
}

void DashboardCountryList::arrangeHeader()
{
    // Beside the title while the title keeps a readable width, else below it: a button's
    // text is never cut ("Tampilkan semua wilayah" is wider than half the list).
    const int title = std::min(QFontMetrics(m_title->font()).horizontalAdvance(m_title->text()), 100);
    // A title 140 wide counts as 100, since it can wrap: with spacing 8 and a button 120 wide, the
    // two stand side by side from a width of 228.
    const bool beside = width() >= title + m_header->spacing() + m_showAll->sizeHint().width();
    const auto direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Most resizes do not cross the limit, and stopping here spares them a needless new layout.
    if (m_header->direction() == direction)
        return;
    m_header->setDirection(direction);
    // Stacked, the title has no alignment and so fills the whole width to wrap in, while the
    // button keeps its own width at the left.
    m_header->setAlignment(m_title, beside ? Qt::AlignVCenter : Qt::Alignment());
    m_header->setAlignment(m_showAll, beside ? Qt::AlignVCenter : Qt::AlignLeft);
}

QString DashboardCountryList::summaryText(const DesktopDashboardMapReport &report, DesktopDashboardLanguage language)
{
    return language.text(u"已定位地区"_s, u"Located"_s) + u' '
        + DashboardICU::number(qint64(report.playable.size()), language) + u"  ·  "_s
        + language.text(u"未定位分项"_s, u"Unlocated"_s) + u' '
        + DashboardICU::number(qint64(report.unlocated), language);
}

QString DashboardCountryList::placeNote(const Row &row, DesktopDashboardLanguage language)
{
    // Tested before the point, so a row that has both gets the note on the representative place.
    if (row.representative)
        return language.text(u"采用地区代表点，不是访客位置"_s,
            u"This marker represents the region rather than a visitor's location."_s);
    if (row.point)
        return language.text(
            u"地区汇总，不是访客精确位置"_s, u"Region totals do not identify visitors' precise locations."_s);
    return language.text(u"没有唯一可定位位置"_s, u"There is no single mappable location."_s);
}

void DashboardCountryList::refresh()
{
    const DesktopDashboardMapReport &report = m_host.report();
    const DashboardCountryListState state = m_host.state();
    // The rows are compared by value, so an equal report handed over again does not count as new.
    // The m_built flag forces the first pass, where an empty report would otherwise equal the
    // still empty m_reportRows and leave the summary unset.
    const bool newReport = !m_built || !(report.rows == m_reportRows);

    m_showAll->setVisible(state.selectedCountry || state.selectedSite);
    if (newReport) {
        m_reportRows = report.rows;
        m_summary->setText(summaryText(report, m_language));
        m_summary->setVisible(!report.rows.isEmpty());
    }
    // Only a new report or another website changes which rows are listed. A change of country
    // alone takes the cheaper branch below, which moves the selection and leaves the rows in
    // place.
    if (newReport || state.selectedSite != m_listedSite) {
        m_listedSite = state.selectedSite;
        QList<Row> listed;
        if (m_listedSite) {
            for (const Row &row : report.rows) {
                // One matching value is enough: a row with values for sites A and B is listed for
                // either, and its other values stay in it.
                if (std::any_of(row.values.cbegin(), row.values.cend(),
                        [&](const auto &value) { return value.siteID == *m_listedSite; }))
                    listed.append(row);
            }
        } else {
            listed = report.rows;
        }
        m_rows->setRows(std::move(listed), m_listedSite, state.selectedCountry);
    } else {
        m_rows->setSelected(state.selectedCountry);
    }
    // A new report rebuilds the card even for the same country, as the numbers on it may have
    // changed.
    if (newReport || state.selectedCountry != m_selectedCountry)
        rebuildDetail(report, state.selectedCountry);
    // Stored only after the comparison above; set any earlier, the new choice would equal itself
    // and the card would stay on the old country.
    m_selectedCountry = state.selectedCountry;
    m_built = true;
}

void DashboardCountryList::rebuildDetail(const DesktopDashboardMapReport &report, const std::optional<QString> &country)
{
    retire(m_detail);
    // Cleared before the early returns, so with no country chosen, or one the report does not
    // contain, detail() gives null rather than the retired card.
    m_detail = nullptr;
    if (!country)
        return;
    const auto found
        = std::find_if(report.rows.cbegin(), report.rows.cend(), [&](const Row &row) { return row.id == *country; });
    if (found == report.rows.cend())
        return;
    m_detail = new DetailCard(*found, m_language, this);
    // Between the summary and the rows.
    m_layout->insertWidget(m_layout->indexOf(m_rows), m_detail);
    // A child added to a parent that is already visible starts out hidden, so the card is shown
    // explicitly.
    m_detail->show();
}

} // namespace nvl
