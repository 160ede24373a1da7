#include "dashboard/charts/DashboardCountryList.h"
#include "dashboard/charts/DashboardCountryRows.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardPalette.h"
#include "platform/ManualClock.h"
#include "platform/ui/ReduceMotion.h"
#include "platform/ui/ScenePhase.h"
#include "platform/ui/TextSize.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace nvl {
namespace {

using Report = DesktopDashboardMapReport;
using Row = Report::Row;
using Value = Report::Value;
using DashboardLanguage = DesktopDashboardLanguage;

Row row(const QString &id, QList<Value> values, bool located = true, std::optional<QString> code = std::nullopt)
{
    Row row;
    row.id = id;
    row.country = id;
    row.regionCode = std::move(code);
    if (located)
        row.point = DesktopDashboardMapGeography::Point {10, 20};
    row.values = std::move(values);
    return row;
}

Report reportOf(QList<Row> rows)
{
    Report report;
    for (const Row &r : rows) {
        if (r.point)
            report.playable.append(r);
        else
            ++report.unlocated;
    }
    report.rows = std::move(rows);
    return report;
}

// The map's side of the list: its report and its four state values, changed as the map
// changes them.
struct FakeMap
{
    Report report;
    DashboardCountryListState state;
    int chosen = 0;
    int shownAll = 0;

    DashboardCountryList::Host host()
    {
        return {[this]() -> const Report & { return report; }, [this] { return state; },
            [this](const Row &row) {
                ++chosen;
                state.isPlaying = false;
                state.presentedCountry.reset();
                state.selectedCountry = state.selectedCountry == row.id ? std::nullopt : std::optional<QString>(row.id);
            },
            [this] {
                ++shownAll;
                state = {};
            }};
    }
};

class CountryList : public ::testing::Test
{
protected:
    void SetUp() override { TextSizeSetting::setOverride(std::nullopt); }

    // The list in a window tall enough for every row of the small reports.
    DashboardCountryList &show(DashboardLanguage language = DashboardLanguage::en, QSize size = {300, 900})
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        list = new DashboardCountryList(map.host(), language, window.get());
        layout->addWidget(list, 0, Qt::AlignTop);
        layout->addStretch(1);
        window->resize(size);
        window->show();
        return *list;
    }
    void changed() { list->refresh(); }

    QStringList listedIDs() const
    {
        QStringList ids;
        for (const Row &r : list->rows()->rows())
            ids.append(r.id);
        return ids;
    }
    DashboardCountryRow *button(const QString &name) const
    {
        return list->rows()->findChild<DashboardCountryRow *>(name);
    }

    FakeMap map;
    std::unique_ptr<QWidget> window;
    DashboardCountryList *list = nullptr;
};

TEST_F(CountryList, ListsEveryRowOrEveryRowWithAValueOfTheChosenSite)
{
    map.report = reportOf({
        row(u"FR"_s, {{u"asset"_s, u"Asset"_s, 10}}),
        row(u"DE"_s, {{u"asset"_s, u"Asset"_s, 4}, {u"union"_s, u"Union"_s, 0}}),
        row(u"JP"_s, {{u"union"_s, u"Union"_s, std::nullopt}}),
        row(u"BR"_s, {{u"personal"_s, u"Personal"_s, 3}}),
    });
    show();
    EXPECT_EQ(listedIDs(), (QStringList {u"FR"_s, u"DE"_s, u"JP"_s, u"BR"_s}));
    // A zero and an absent value still list their rows.
    map.state.selectedSite = u"union"_s;
    changed();
    EXPECT_EQ(listedIDs(), (QStringList {u"DE"_s, u"JP"_s}));
    map.state.selectedSite = u"elsewhere"_s;
    changed();
    EXPECT_TRUE(listedIDs().isEmpty());
}

TEST_F(CountryList, ShowsTheChosenSitesValueElseTheSum)
{
    const qint64 largest = std::numeric_limits<qint64>::max();
    const struct
    {
        QList<Value> values;
        std::optional<QString> site;
        QString shown;
    } cases[] = {
        {{{u"asset"_s, u""_s, 1200}, {u"union"_s, u""_s, 34}}, std::nullopt, u"1,234"_s},
        {{{u"asset"_s, u""_s, 1200}, {u"union"_s, u""_s, 34}}, u"union"_s, u"34"_s},
        {{{u"asset"_s, u""_s, 1200}, {u"union"_s, u""_s, std::nullopt}}, u"union"_s, u"—"_s},
        {{{u"asset"_s, u""_s, 1200}, {u"union"_s, u""_s, std::nullopt}}, u"asset"_s, u"1,200"_s},
        // Any absent value makes the sum absent; so does an overflow.
        {{{u"asset"_s, u""_s, 1200}, {u"union"_s, u""_s, std::nullopt}}, std::nullopt, u"—"_s},
        {{{u"asset"_s, u""_s, largest}, {u"union"_s, u""_s, 1}}, std::nullopt, u"—"_s},
        {{{u"asset"_s, u""_s, 0}}, std::nullopt, u"0"_s},
        {{}, std::nullopt, u"0"_s},
    };
    for (const auto &c : cases) {
        map.report = reportOf({row(u"FR"_s, c.values)});
        map.state.selectedSite = c.site;
        show();
        auto *fr = button(u"dashboard-world-country-fr"_s);
        ASSERT_TRUE(fr) << c.shown.toStdString();
        EXPECT_EQ(fr->line().value, c.shown) << c.site.value_or(u"sum"_s).toStdString();
    }
}

TEST_F(CountryList, SummaryCountsLocatedAndUnlocatedOnlyWithRows)
{
    map.report = reportOf({});
    show();
    EXPECT_TRUE(list->summary()->isHidden());
    EXPECT_EQ(list->rows()->count(), 0);

    map.report = reportOf({row(u"FR"_s, {{u"asset"_s, u""_s, 5}}), row(u"JP"_s, {{u"asset"_s, u""_s, 5}}),
        row(u"ZZ"_s, {{u"asset"_s, u""_s, 5}}, false)});
    changed();
    EXPECT_FALSE(list->summary()->isHidden());
    EXPECT_EQ(list->summary()->text(), u"Located 2  ·  Unlocated 1"_s);
    EXPECT_EQ(DashboardCountryList::summaryText(map.report, DashboardLanguage::zh), u"已定位地区 2  ·  未定位分项 1"_s);
}

TEST_F(CountryList, DetailCardOnlyForAChosenCountryAmongTheRows)
{
    map.report = reportOf(
        {row(u"FR"_s, {{u"asset"_s, u"Asset"_s, 1234}, {u"union"_s, QString(), std::nullopt}}, true, u"FR"_s),
            row(u"JP"_s, {{u"asset"_s, u"Asset"_s, 5}})});
    show();
    EXPECT_EQ(list->detail(), nullptr);
    map.state.selectedCountry = u"XX"_s;
    changed();
    EXPECT_EQ(list->detail(), nullptr);
    EXPECT_FALSE(list->findChild<QWidget *>(u"dashboard-world-country-detail"_s));

    map.state.selectedCountry = u"FR"_s;
    changed();
    QWidget *detail = list->detail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->objectName(), u"dashboard-world-country-detail"_s);
    EXPECT_EQ(detail->findChild<QLabel *>(u"name"_s)->text(), u"France"_s);
    QStringList sites;
    QStringList values;
    for (auto *label : detail->findChildren<QLabel *>(u"site"_s))
        sites.append(label->text());
    for (auto *label : detail->findChildren<QLabel *>(u"value"_s))
        values.append(label->text());
    // A website without a name reads "Active users".
    EXPECT_EQ(sites, (QStringList {u"Asset"_s, u"Active users"_s}));
    EXPECT_EQ(values, (QStringList {u"1,234"_s, u"—"_s}));
    // The card stands above the rows.
    EXPECT_LT(detail->y(), list->rows()->y());

    // With a website chosen, a country outside the listed rows still has its card.
    map.state.selectedSite = u"union"_s;
    map.state.selectedCountry = u"JP"_s;
    changed();
    ASSERT_TRUE(list->detail());
    EXPECT_FALSE(listedIDs().contains(u"JP"_s));
}

TEST_F(CountryList, TheCardsNoteSaysWhatThePlaceStandsFor)
{
    Row representative = row(u"FR"_s, {});
    representative.representative = true;
    const struct
    {
        Row row;
        QString en;
        QString zh;
    } cases[] = {
        {representative, u"This marker represents the region rather than a visitor's location."_s,
            u"采用地区代表点，不是访客位置"_s},
        {row(u"FR"_s, {}), u"Region totals do not identify visitors' precise locations."_s,
            u"地区汇总，不是访客精确位置"_s},
        {row(u"FR"_s, {}, false), u"There is no single mappable location."_s, u"没有唯一可定位位置"_s},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DashboardCountryList::placeNote(c.row, DashboardLanguage::en), c.en);
        EXPECT_EQ(DashboardCountryList::placeNote(c.row, DashboardLanguage::zh), c.zh);
    }
    map.report = reportOf({cases[2].row});
    map.state.selectedCountry = u"FR"_s;
    show();
    ASSERT_TRUE(list->detail());
    EXPECT_EQ(list->detail()->findChild<QLabel *>(u"note"_s)->text(), cases[2].en);
}

TEST_F(CountryList, ShowAllRegionsOnlyWhileSomethingIsChosen)
{
    map.report = reportOf({row(u"FR"_s, {{u"asset"_s, u""_s, 5}})});
    show();
    QAbstractButton *showAll = list->showAllButton();
    EXPECT_TRUE(showAll->isHidden());
    EXPECT_EQ(showAll->text(), u"Show all regions"_s);
    EXPECT_GE(showAll->height(), 44);
    const QList<DashboardCountryListState> chosen {
        {u"FR"_s, std::nullopt, false, std::nullopt}, {std::nullopt, u"asset"_s, false, std::nullopt}};
    for (const auto &state : chosen) {
        map.state = state;
        changed();
        EXPECT_FALSE(showAll->isHidden());
        showAll->click();
        EXPECT_EQ(map.shownAll, 1);
        map.shownAll = 0;
        changed();
        EXPECT_TRUE(showAll->isHidden());
    }
    // Playing alone is no choice.
    map.state = {std::nullopt, std::nullopt, true, u"FR"_s};
    changed();
    EXPECT_TRUE(showAll->isHidden());
}

TEST_F(CountryList, ShowAllRegionsIsNeverCutAtTheListsWidth)
{
    map.report = reportOf({row(u"FR"_s, {{u"asset"_s, u""_s, 5}})});
    map.state.selectedSite = u"asset"_s;
    for (const DashboardLanguage language : DashboardLanguage::all()) {
        // As wide as the map gives it beside the map.
        show(language, {300, 600});
        list->setFixedWidth(245);
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_EQ(list->width(), 245);
        QAbstractButton *showAll = list->showAllButton();
        EXPECT_GE(showAll->width(), showAll->sizeHint().width()) << language.code().toStdString();
        EXPECT_TRUE(list->rect().contains(QRect(showAll->mapTo(list, QPoint(0, 0)), showAll->size())))
            << language.code().toStdString();
        EXPECT_FALSE(showAll->geometry().intersects(list->findChild<QLabel *>(u"title"_s)->geometry()));
    }
}

TEST_F(CountryList, RowsAreButtonsNamedByTheLowerCaseID)
{
    map.report = reportOf({row(u"JP"_s, {{u"asset"_s, u""_s, 5}}), row(u"Guernsey-Alias"_s, {}, false)});
    show();
    auto *jp = button(u"dashboard-world-country-jp"_s);
    ASSERT_TRUE(jp);
    EXPECT_TRUE(button(u"dashboard-world-country-guernsey-alias"_s));
    EXPECT_GE(jp->height(), 50);
    EXPECT_EQ(jp->width(), list->rows()->width());
    EXPECT_EQ(jp->accessibleName(), u"JP, 5"_s);
    EXPECT_EQ(button(u"dashboard-world-country-guernsey-alias"_s)->accessibleName(), u"Guernsey-Alias, Unlocated, 0"_s);
    EXPECT_EQ(DashboardCountryRows::identifier(row(u"ÉIRE"_s, {})), u"dashboard-world-country-éire"_s);
}

TEST_F(CountryList, ARowAsksTheMapAndShowsOnlyWhatTheMapAnswers)
{
    map.report = reportOf({row(u"FR"_s, {{u"asset"_s, u""_s, 5}}), row(u"JP"_s, {{u"asset"_s, u""_s, 5}})});
    map.state.isPlaying = true;
    map.state.presentedCountry = u"JP"_s;
    show();
    auto *fr = button(u"dashboard-world-country-fr"_s);
    fr->click();
    EXPECT_EQ(map.chosen, 1);
    EXPECT_EQ(map.state.selectedCountry, u"FR"_s);
    EXPECT_FALSE(map.state.isPlaying);
    // Until the map says so, the row is not shown as chosen.
    EXPECT_FALSE(fr->isChecked());
    changed();
    EXPECT_TRUE(fr->isChecked());
    fr->click();
    changed();
    EXPECT_FALSE(map.state.selectedCountry);
    EXPECT_FALSE(fr->isChecked());
}

TEST_F(CountryList, NamesFollowTheLanguage)
{
    const struct
    {
        DashboardLanguage language;
        Row row;
        QString name;
        bool unlocated;
    } cases[] = {
        {DashboardLanguage::zh, row(u"日本国"_s, {}, true, u"JP"_s), u"日本国"_s, false},
        {DashboardLanguage::zh, row(u"(not set)"_s, {}, false), u"(not set)"_s, true},
        {DashboardLanguage::en, row(u"日本"_s, {}, true, u"JP"_s), u"Japan"_s, false},
        {DashboardLanguage::en, row(u"(not set)"_s, {}, false), u"Unknown"_s, true},
        // A code ICU does not know, or none: the name as given, markup as text.
        {DashboardLanguage::en, row(u"Atlantis"_s, {}, false, u"QQ"_s), u"Atlantis"_s, true},
        {DashboardLanguage::en, row(u"<b>Nowhere</b>"_s, {}, false), u"<b>Nowhere</b>"_s, true},
    };
    for (const auto &c : cases) {
        map.report = reportOf({c.row});
        show(c.language);
        auto rows = list->rows()->madeRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first()->line().name, c.name);
        EXPECT_EQ(rows.first()->line().unlocated, c.unlocated) << c.name.toStdString();
    }
}

TEST_F(CountryList, APresentedCountryChangesNoRowAndAChoiceOnlyItsRows)
{
    QList<Row> rows;
    for (int i = 0; i < 12; ++i)
        rows.append(row(u"R%1"_s.arg(i), {{u"asset"_s, u""_s, 100 - i}}));
    map.report = reportOf(rows);
    show();
    const QList<DashboardCountryRow *> made = list->rows()->madeRows();
    ASSERT_EQ(made.size(), 12);
    const int count = list->rows()->rowsMade();
    // The playback moves on: the same buttons, none made, none chosen.
    for (const QString &presented : {u"R0"_s, u"R1"_s, u"R2"_s}) {
        map.state.isPlaying = true;
        map.state.presentedCountry = presented;
        changed();
        EXPECT_EQ(list->rows()->madeRows(), made);
        EXPECT_EQ(list->rows()->rowsMade(), count);
    }
    // Choosing and changing the choice restyles in place.
    map.state = {u"R3"_s, std::nullopt, false, std::nullopt};
    changed();
    map.state.selectedCountry = u"R5"_s;
    changed();
    EXPECT_EQ(list->rows()->madeRows(), made);
    EXPECT_EQ(list->rows()->rowsMade(), count);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(made.at(i)->isChecked(), i == 5) << i;
    // A new website filter lists afresh.
    map.state.selectedSite = u"asset"_s;
    changed();
    EXPECT_EQ(list->rows()->rowsMade(), 12);
    EXPECT_NE(list->rows()->madeRows().first(), made.first());
}

TEST_F(CountryList, TenThousandRowsMakeOnlyTheRowsInView)
{
    QList<Row> rows;
    for (int i = 0; i < 10000; ++i)
        rows.append(row(u"C%1"_s.arg(i), {{u"asset"_s, u""_s, 10000 - i}}, i % 3 == 0));
    map.report = reportOf(rows);
    QScrollArea area;
    area.setWidgetResizable(true);
    list = new DashboardCountryList(map.host(), DashboardLanguage::en);
    area.setWidget(list);
    area.resize(320, 600);
    area.show();
    DashboardCountryRows *listed = list->rows();
    EXPECT_EQ(listed->count(), 10000);
    // Every row counts in the height; only the rows within a screen of the view are made.
    EXPECT_GE(listed->height(), 10000 * 51);
    const auto inView = [&] {
        const QRect view(QPoint(0, area.verticalScrollBar()->value()), area.viewport()->size());
        int covered = 0;
        for (DashboardCountryRow *made : listed->madeRows()) {
            const QRect frame(made->mapTo(list, QPoint(0, 0)), made->size());
            if (frame.intersects(view))
                covered += frame.intersected(view).height();
        }
        return covered;
    };
    const int made = listed->rowsMade();
    EXPECT_GT(made, 0);
    EXPECT_LE(made, 40);
    EXPECT_GE(inView(), area.viewport()->height() - listed->y());

    // Far down the list: the rows there are made, and still not every row.
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    EXPECT_TRUE(listed->findChild<DashboardCountryRow *>(u"dashboard-world-country-c9999"_s));
    EXPECT_GE(inView(), area.viewport()->height());
    EXPECT_LE(listed->rowsMade(), made + 60);
}

TEST_F(CountryList, LongNamesWrapAndTheRowsBelowMoveDown)
{
    map.report = reportOf({row(u"Long"_s, {{u"asset"_s, u""_s, 123456}}), row(u"Short"_s, {{u"asset"_s, u""_s, 5}})});
    map.report.rows[0].country = u"The United Kingdom of Great Britain and Northern Ireland and its many islands"_s;
    map.report.rows.append(row(u"ไทย"_s, {}, false));
    map.report.rows[2].country = u"ราชอาณาจักรไทยและหมู่เกาะทั้งหลายที่อยู่ในทะเลอันดามัน"_s;
    show(DashboardLanguage::en, {260, 900});
    auto rows = list->rows()->madeRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_GT(rows[0]->height(), 51);
    EXPECT_EQ(rows[1]->height(), 51);
    EXPECT_GT(rows[2]->height(), 51);
    EXPECT_EQ(rows[1]->y(), rows[0]->y() + rows[0]->height());
    EXPECT_EQ(rows[2]->y(), rows[1]->y() + 51);
    // The list asks its layout for the measured height.
    EXPECT_EQ(list->rows()->heightForWidth(list->rows()->width()), rows[2]->geometry().bottom() + 1);
}

// How far a pixel stands out from another: its largest channel difference.
int inkOver(QRgb pixel, QRgb ground)
{
    return std::max({std::abs(qRed(pixel) - qRed(ground)), std::abs(qGreen(pixel) - qGreen(ground)),
        std::abs(qBlue(pixel) - qBlue(ground))});
}

// The height of a text's letters in an image: the ink-weighted middle of the band of pixel
// rows that hold at least half the ink of the fullest row. The marks above and below the
// letters (Thai vowels and tones, Latin ascenders) thin out of that band, so texts of any
// script compare by their letters' bodies. `ink` weighs one pixel.
template<typename Ink> double lettersMiddle(QSize size, Ink ink)
{
    std::vector<long> rows(size_t(size.height()), 0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            rows[size_t(y)] += ink(x, y);
    }
    const long fullest = *std::max_element(rows.begin(), rows.end());
    const auto full = [fullest](long row) { return fullest > 0 && 2 * row >= fullest; };
    const auto first = std::find_if(rows.begin(), rows.end(), full);
    const auto last = std::find_if(rows.rbegin(), rows.rend(), full);
    double weight = 0;
    double sum = 0;
    for (auto row = first; row != last.base(); ++row) {
        weight += double(*row);
        sum += double(*row) * (double(row - rows.begin()) + 0.5);
    }
    return sum / weight;
}

TEST_F(CountryList, TheUnlocatedTagStandsOnTheNamesLineInEveryScript)
{
    // Each name twice, located and not: the rows differ only by the tag.
    const struct
    {
        DashboardLanguage language;
        QString name;
    } cases[] = {
        {DashboardLanguage::en, u"Atlantis"_s},
        {DashboardLanguage::zh, u"其他地区"_s},
        {DashboardLanguage::th, u"Atlantis"_s},
        {DashboardLanguage::th, u"ฝรั่งเศส"_s},
    };
    for (const auto &c : cases) {
        const std::string label = c.language.code().toStdString() + " " + c.name.toStdString();
        Row located = row(u"located"_s, {{u"asset"_s, u""_s, 7}});
        Row unlocated = row(u"unlocated"_s, {{u"asset"_s, u""_s, 7}}, false);
        located.country = unlocated.country = c.name;
        map.report = reportOf({located, unlocated});
        show(c.language);
        window->setPalette(dashboardPalette());
        window->setAutoFillBackground(true);
        const auto rows = list->rows()->madeRows();
        ASSERT_EQ(rows.size(), 2) << label;
        ASSERT_EQ(rows[0]->size(), rows[1]->size()) << label;
        const QImage image = window->grab().toImage();
        testing::saveScreenshot(image.copy(QRect(list->mapTo(window.get(), QPoint(0, 0)), list->size())),
            u"world-country-unlocated-"_s + c.language.code() + u'-' + QString::number(&c - cases));
        const auto area
            = [&](QWidget *widget) { return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()); };
        // The rows above their dividers.
        const auto box
            = [&](QWidget *widget) { return area(widget).adjusted(0, 0, 0, -DashboardCountryRow::dividerHeight); };
        const QImage plain = image.copy(box(rows[0]));
        const QImage tagged = image.copy(box(rows[1]));
        const QRgb ground = plain.pixel(1, 1);

        // The tag is what the tagged row draws over the plain one; the name lies left of it.
        int tagLeft = plain.width();
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (inkOver(tagged.pixel(x, y), plain.pixel(x, y)) > 40)
                    tagLeft = std::min(tagLeft, x);
            }
        }
        ASSERT_LT(tagLeft, plain.width() / 2) << label;
        const double tag
            = lettersMiddle(plain.size(), [&](int x, int y) { return inkOver(tagged.pixel(x, y), plain.pixel(x, y)); });
        const double name = lettersMiddle(
            QSize(tagLeft, plain.height()), [&](int x, int y) { return inkOver(plain.pixel(x, y), ground); });
        // Centred alike, the letters of the 11 and the 14 pixel faces agree to a few tenths
        // of a pixel; a Thai tag centred by its taller line stood 0.9 higher.
        EXPECT_NEAR(tag, name, 0.5) << label;
    }
}

TEST(CountryRowNames, BreakBetweenWordsAndNeverInsideOne)
{
    // The list's width in the wide layout (245) and narrower: a name's lines are its
    // words in order, never a word split across two lines ("countrie / s"). Beside the
    // "Unlocated" tag a word that would not fit moves the tag under the name.
    const QString tag = u"Unlocated"_s;
    const struct
    {
        QString name;
        bool unlocated;
    } names[] = {{u"countries 39"_s, true}, {u"Bosnia and Herzegovina"_s, false},
        {u"Democratic Republic of the Congo"_s, true}, {u"Saint Vincent and the Grenadines"_s, false}};
    for (const int width : {245, 200}) {
        for (const auto &each : names) {
            const QStringList lines
                = DashboardCountryRow::nameLines({each.name, u"12,345"_s, each.unlocated}, tag, width);
            EXPECT_EQ(lines.join(u' ').toStdString(), each.name.toStdString())
                << width << ": " << lines.join(u" / "_s).toStdString();
        }
    }
    // A single word wider than the whole row is cut short, with the mark, on its own line.
    const QStringList cut
        = DashboardCountryRow::nameLines({u"Llanfairpwllgwyngyllgogerychwyrndrobwll 3"_s, u"1"_s, false}, tag, 150);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_TRUE(cut.first().endsWith(u'…')) << cut.first().toStdString();
    EXPECT_EQ(cut.last(), u"3"_s);
}

TEST(CountryListTexts, EveryTextHasItsFiveTranslations)
{
    const QList<std::pair<QString, QString>> texts {{u"国家与地区"_s, u"Countries and regions"_s},
        {u"显示全部地区"_s, u"Show all regions"_s},
        {u"各平台活跃用户分项合计 · 未跨平台去重"_s, u"Active-user subtotals · No deduplication across platforms"_s},
        {u"已定位地区"_s, u"Located"_s}, {u"未定位分项"_s, u"Unlocated"_s}, {u"未定位"_s, u"Unlocated"_s},
        {u"活跃用户"_s, u"Active users"_s},
        {u"采用地区代表点，不是访客位置"_s, u"This marker represents the region rather than a visitor's location."_s},
        {u"地区汇总，不是访客精确位置"_s, u"Region totals do not identify visitors' precise locations."_s},
        {u"没有唯一可定位位置"_s, u"There is no single mappable location."_s}, {u"其他地区"_s, u"Other regions"_s},
        {u"未知"_s, u"Unknown"_s}};
    for (const auto language : {DashboardLanguage::ja, DashboardLanguage::ko, DashboardLanguage::th,
             DashboardLanguage::vi, DashboardLanguage::id}) {
        for (const auto &[zh, en] : texts) {
            const QString text = language.text(zh, u"\u0001"_s);
            EXPECT_FALSE(text.trimmed().isEmpty());
            EXPECT_NE(text, u"\u0001"_s) << qPrintable(language.code()) << " lacks " << qPrintable(en);
        }
    }
}

// The list in its place in the world map, which holds the four state values.
class CountryListInTheMap : public ::testing::Test
{
protected:
    using Geography = DesktopDashboardMapGeography;
    using Map = DesktopDashboardWorldMap;

    void SetUp() override
    {
        ScenePhaseWatch::setOverride(ScenePhase::active);
        ReduceMotion::setOverride(false);
        TextSizeSetting::setOverride(std::nullopt);
    }
    void TearDown() override
    {
        ScenePhaseWatch::setOverride(std::nullopt);
        ReduceMotion::setOverride(std::nullopt);
    }

    // Five located countries and one the geometry does not know.
    static const Geography &geography()
    {
        static const Geography geography = [] {
            Geography g;
            const QList<std::pair<QString, Geography::Point>> places {{u"FR"_s, {2, 46}}, {u"DE"_s, {10, 51}},
                {u"JP"_s, {138, 36}}, {u"BR"_s, {-50, -10}}, {u"US"_s, {-100, 40}}};
            for (const auto &[id, point] : places) {
                g.regions.append({id, id, point, false});
                g.aliases.insert(Geography::key(id), id);
            }
            g.boundaries = {{{{60, 0}, {100, 0}, {100, 40}, {60, 40}, {60, 0}}}};
            return g;
        }();
        return geography;
    }
    static QList<Map::Site> sites()
    {
        const auto region = [](const QString &code, std::optional<qint64> value) {
            return Map::Region {code, code, value};
        };
        return {
            {u"asset"_s, u"PELLAR Asset"_s, u"asset.example"_s,
                {region(u"FR"_s, 1200), region(u"DE"_s, 50), region(u"JP"_s, 20), region(u"BR"_s, 10),
                    region(u"Atlantis"_s, 7)}},
            {u"union"_s, u"ZURAROVEDAZ"_s, u"union.example"_s,
                {region(u"DE"_s, 30), region(u"US"_s, 40), region(u"JP"_s, 0)}},
            {u"personal"_s, u"Orlen K.M."_s, u"personal.example"_s, {region(u"(not set)"_s, 3)}},
        };
    }

    Map &show(DashboardLanguage language = DashboardLanguage::en, bool wide = true)
    {
        window = std::make_unique<QWidget>();
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, DesktopDashboardTheme::background);
        window->setPalette(palette);
        auto *layout = new QVBoxLayout(window.get());
        map = new Map({}, language, sites(), wide, window.get(), &clock, &geography());
        layout->addWidget(map);
        window->resize(wide ? 1100 : 520, wide ? 720 : 1100);
        window->show();
        list = map->findChild<DashboardCountryList *>();
        return *map;
    }
    QAbstractButton *rowButton(const QString &id) const
    {
        return map->findChild<QAbstractButton *>(u"dashboard-world-country-"_s + id);
    }
    QStringList listedIDs() const
    {
        QStringList ids;
        for (const auto &row : list->rows()->rows())
            ids.append(row.id);
        return ids;
    }

    ManualClock clock;
    std::unique_ptr<QWidget> window;
    Map *map = nullptr;
    DashboardCountryList *list = nullptr;
};

TEST_F(CountryListInTheMap, TakesTheListSlot)
{
    show();
    ASSERT_TRUE(list);
    EXPECT_FALSE(map->findChild<QObject *>(u"pending-dashboard-world-countries"_s));
    EXPECT_TRUE(map->findChild<QWidget *>(u"dashboard-world-countries"_s));
    EXPECT_EQ(list->rows()->count(), map->report().rows.size());
    EXPECT_EQ(list->summary()->text(), u"Located 5  ·  Unlocated 2"_s);
}

TEST_F(CountryListInTheMap, ShowAllRegionsResetsAllFourValuesAndStopsThePlayback)
{
    show();
    map->choose(map->report().rows.at(0));
    map->chooseSite(u"asset"_s);
    ASSERT_TRUE(map->selectedCountry());
    ASSERT_TRUE(map->selectedSite());
    ASSERT_FALSE(list->showAllButton()->isHidden());
    list->showAllButton()->click();
    EXPECT_FALSE(map->selectedCountry());
    EXPECT_FALSE(map->selectedSite());
    EXPECT_FALSE(map->isPlaying());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_TRUE(list->showAllButton()->isHidden());
    EXPECT_EQ(list->rows()->count(), map->report().rows.size());

    // The same action while the regions play stops them.
    map->togglePlayback();
    clock.advance(1800ms);
    ASSERT_TRUE(map->presentedCountry());
    list->showAllButton()->click();
    EXPECT_FALSE(map->isPlaying());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST_F(CountryListInTheMap, ARowTogglesTheCountryAndStopsThePlayback)
{
    show();
    map->togglePlayback();
    clock.advance(1800ms);
    QAbstractButton *jp = rowButton(u"jp"_s);
    ASSERT_TRUE(jp);
    jp->click();
    EXPECT_EQ(map->selectedCountry(), u"JP"_s);
    EXPECT_FALSE(map->isPlaying());
    EXPECT_FALSE(map->presentedCountry());
    EXPECT_EQ(clock.pendingTimers(), 0);
    EXPECT_TRUE(jp->isChecked());
    // Assistive technology reads the row as chosen.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(jp);
    ASSERT_TRUE(accessible);
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_TRUE(accessible->state().checked);
    EXPECT_EQ(accessible->text(QAccessible::Name), u"Japan, 20"_s);
    ASSERT_TRUE(list->detail());
    EXPECT_FALSE(list->showAllButton()->isHidden());
    jp->click();
    EXPECT_FALSE(map->selectedCountry());
    EXPECT_FALSE(jp->isChecked());
    EXPECT_FALSE(list->detail());
}

TEST_F(CountryListInTheMap, ThePlaybackLeavesTheRowsAlone)
{
    show();
    const QList<DashboardCountryRow *> made = list->rows()->madeRows();
    ASSERT_EQ(made.size(), map->report().rows.size());
    const int count = list->rows()->rowsMade();
    map->togglePlayback();
    for (int step = 0; step < 6; ++step) {
        clock.advance(1800ms);
        ASSERT_TRUE(map->presentedCountry());
        EXPECT_EQ(list->rows()->madeRows(), made) << step;
        EXPECT_EQ(list->rows()->rowsMade(), count) << step;
        for (DashboardCountryRow *row : made)
            EXPECT_FALSE(row->isChecked());
    }
}

TEST_F(CountryListInTheMap, AWebsiteCardListsItsRowsWithItsValues)
{
    show();
    map->chooseSite(u"union"_s);
    // Japan's zero still lists it.
    EXPECT_EQ(listedIDs(), (QStringList {u"DE"_s, u"US"_s, u"JP"_s}));
    const auto *de = static_cast<DashboardCountryRow *>(rowButton(u"de"_s));
    ASSERT_TRUE(de);
    EXPECT_EQ(de->line().value, u"30"_s);
    map->chooseSite(u"union"_s);
    EXPECT_EQ(static_cast<DashboardCountryRow *>(rowButton(u"de"_s))->line().value, u"80"_s);
}

// The list beside and below the map, as a reader sees it: the chosen country's card and
// row, and rows that read on the card.
class CountryListScreens : public CountryListInTheMap, public ::testing::WithParamInterface<std::tuple<QString, bool>>
{
};

TEST_P(CountryListScreens, ReadOnTheCard)
{
    const auto [code, wide] = GetParam();
    show(*DashboardLanguage::fromRaw(code), wide);
    map->choose(map->report().rows.at(1));
    map->chooseSite(u"asset"_s);
    const QImage image = map->grab().toImage();
    testing::saveScreenshot(image, u"world-country-list-"_s + code + (wide ? u"-wide"_s : u"-narrow"_s));

    const auto area = [&](QWidget *widget) { return QRect(widget->mapTo(map, QPoint(0, 0)), widget->size()); };
    auto *title = list->findChild<QLabel *>(u"title"_s);
    EXPECT_GE(testing::highestContrast(image, area(title), DesktopDashboardTheme::surface), 4.5);
    const QList<DashboardCountryRow *> rows = list->rows()->madeRows();
    ASSERT_GE(rows.size(), 2);
    for (DashboardCountryRow *row : rows) {
        // Rows made a screen ahead lie below the card's window.
        if (!image.rect().contains(area(row)))
            continue;
        EXPECT_GE(testing::highestContrast(image, area(row), DesktopDashboardTheme::surface), 4.5)
            << row->objectName().toStdString();
        EXPECT_GE(row->height(), 50);
    }
    // The chosen row's background differs from the others'; the card is tinted.
    DashboardCountryRow *chosen = rows.at(0)->isChecked() ? rows.at(0) : rows.at(1);
    DashboardCountryRow *other = chosen == rows.at(0) ? rows.at(1) : rows.at(0);
    ASSERT_TRUE(chosen->isChecked());
    const QPoint inside(chosen->width() / 2, 4);
    EXPECT_NE(image.pixel(chosen->mapTo(map, inside)), image.pixel(other->mapTo(map, inside)));
    ASSERT_TRUE(list->detail());
    const QPoint card = list->detail()->mapTo(map, QPoint(list->detail()->width() / 2, 3));
    EXPECT_NE(image.pixel(card), image.pixel(card - QPoint(0, 6)));
    // The list stays inside the card.
    EXPECT_LE(area(list).right(), map->width() - 16);
}

INSTANTIATE_TEST_SUITE_P(Languages, CountryListScreens,
    ::testing::Combine(
        ::testing::Values(u"en"_s, u"th"_s, u"zh"_s, u"vi"_s, u"ja"_s, u"ko"_s, u"id"_s), ::testing::Bool()));

} // namespace
} // namespace nvl
