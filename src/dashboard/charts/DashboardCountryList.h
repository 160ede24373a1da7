#pragma once

#include "dashboard/charts/DesktopDashboardMapReport.h"
#include "dashboard/data/DesktopDashboardLanguage.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace nvl {

class DashboardCountryRows;

// The four state values of the world map that its country list reads.
struct DashboardCountryListState
{
    std::optional<QString> selectedCountry;
    std::optional<QString> selectedSite;
    bool isPlaying = false;
    std::optional<QString> presentedCountry;

    friend bool operator==(const DashboardCountryListState &, const DashboardCountryListState &) = default;
};

// The world map's list of countries: a heading with "Show all regions" while a country or
// a website is chosen, the note on subtotals, the count of located and unlocated regions,
// a card for the chosen country, and a button per listed row (every row, or with a
// website chosen the rows that have a value of that website, whatever its number).
//
// The list keeps no state of its own: it reads the map's report and state through its
// host and asks the host to change them. It is built once per report and chosen
// website and then updated in place: the region playback changes nothing in it, and a
// new chosen country restyles only the two rows it touches.
class DashboardCountryList final : public QWidget
{
    Q_OBJECT

public:
    using Row = DesktopDashboardMapReport::Row;

    // What the list reads of the world map and asks of it.
    struct Host
    {
        std::function<const DesktopDashboardMapReport &()> report;
        std::function<DashboardCountryListState()> state;
        // A row's action: stops the playback and chooses the row's country, or clears it
        // when it is the chosen one.
        std::function<void(const Row &)> choose;
        // "Show all regions": clears the chosen country and website and stops the playback.
        std::function<void()> showAllRegions;
    };

    DashboardCountryList(Host host, DesktopDashboardLanguage language, QWidget *parent = nullptr);

    // Reads the map again after any change of its report or state.
    void refresh();

    DashboardCountryRows *rows() const { return m_rows; }
    QAbstractButton *showAllButton() const { return m_showAll; }
    QLabel *summary() const { return m_summary; }
    // The chosen country's card; null when there is none.
    QWidget *detail() const { return m_detail; }

    // "Located 12  ·  Unlocated 3" in the language.
    static QString summaryText(const DesktopDashboardMapReport &report, DesktopDashboardLanguage language);
    // The detail card's note on what the row's place stands for.
    static QString placeNote(const Row &row, DesktopDashboardLanguage language);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void build();
    // The button beside the title, or below it when the list is too narrow for both.
    void arrangeHeader();
    void rebuildDetail(const DesktopDashboardMapReport &report, const std::optional<QString> &country);

    Host m_host;
    DesktopDashboardLanguage m_language;
    // What the parts show now: the report's rows, the website they were listed for, and
    // the chosen country.
    QList<Row> m_reportRows;
    std::optional<QString> m_listedSite;
    std::optional<QString> m_selectedCountry;
    bool m_built = false;

    QVBoxLayout *m_layout = nullptr;
    QBoxLayout *m_header = nullptr;
    QLabel *m_title = nullptr;
    QAbstractButton *m_showAll = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_detail = nullptr;
    DashboardCountryRows *m_rows = nullptr;
};

} // namespace nvl
