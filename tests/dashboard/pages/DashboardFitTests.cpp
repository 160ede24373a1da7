#include "DashboardPagesFixture.h"
#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"
#include "dashboard/charts/DesktopDashboardTrendChart.h"
#include "dashboard/charts/DesktopDashboardWorldMap.h"
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardTextFit.h"
#include "dashboard/kit/DesktopDashboardSectionHeader.h"
#include "dashboard/pages/DashboardBlocks.h"
#include "dashboard/pages/DashboardRoutes.h"
#include "platform/ui/ReduceMotion.h"
#include "support/GuiContrast.h"
#include "support/GuiScreenshots.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

using testing::FakeLoader;
using testing::resultOf;
using View = DesktopDashboardContentView;

// The widths the window gives the dashboard: its own at the window's minimum (700, no
// sidebar below 820), at 1000 and at 1320, and those less the sidebar and its divider
// (213) where the window shows it, down to 607 at a window 820 wide.
struct Width
{
    int width;
    int height;
};
constexpr Width widths[] {{607, 560}, {700, 560}, {787, 700}, {1000, 700}, {1107, 860}, {1320, 860}};

// A widget that scrolls inside another scroll area's viewport is clipped by that viewport
// by design (the site chips, a matrix wider than its panel).
bool insideInnerScrollArea(const QWidget *widget, const QWidget *outerViewport)
{
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent == outerViewport)
            return false;
        if (auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            area && area->viewport() == parent)
            return true;
    }
    return false;
}

// What does not fit in `root`: a widget outside the view sideways, a widget that sticks
// out of the widget it stands in, and a label whose text its box cuts.
QStringList misfits(QWidget *root, QWidget *viewport)
{
    QStringList found;
    const auto name = [](const QWidget *widget) -> QString {
        return QString::fromLatin1(widget->metaObject()->className()) + u" '"_s + widget->objectName() + u"' "_s
            + widget->accessibleName().left(40);
    };
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisibleTo(root) || widget->isWindow() || widget->size().isEmpty())
            continue;
        if (insideInnerScrollArea(widget, viewport))
            continue;
        const QRect onView(widget->mapTo(viewport, QPoint(0, 0)), widget->size());
        if (onView.left() < 0 || onView.right() >= viewport->width())
            found << name(widget) + u" lies outside the view at x "_s + QString::number(onView.left()) + u".."_s
                    + QString::number(onView.right());
        QWidget *parent = widget->parentWidget();
        if (widget != root && parent && !parent->rect().contains(widget->geometry()))
            found << name(widget) + u" sticks out of its "_s + name(parent);
        // A page button draws its title in up to two lines 3 in from each side: no word
        // of it may need more than that.
        if (auto *button = qobject_cast<DashboardPageButton *>(widget)) {
            const QFont font = dashboardFont(TextStyle::caption2, QFont::DemiBold);
            if (DashboardTextFit::widestWord(button->text(), font) > button->width() - 6)
                found << name(widget) + u" breaks inside a word: "_s + button->text();
            continue;
        }
        auto *label = qobject_cast<QLabel *>(widget);
        if (!label || label->text().isEmpty())
            continue;
        const QRect box = label->contentsRect();
        const QFontMetricsF metrics(label->font());
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height())
                found << name(widget) + u" is cut at its bottom: "_s + label->text();
            if (DashboardTextFit::widestWord(label->text(), label->font()) > box.width() + 0.5)
                found << name(widget) + u" breaks inside a word: "_s + label->text();
        } else {
            const QStringList lines = label->text().split(u'\n');
            for (const QString &line : lines) {
                if (metrics.horizontalAdvance(line) > box.width() + 0.5)
                    found << name(widget) + u" is cut at its side: "_s + line;
            }
            if (metrics.lineSpacing() * qreal(lines.size()) - metrics.leading() > box.height() + 0.5)
                found << name(widget) + u" is cut at its bottom: "_s + label->text();
        }
    }
    return found;
}

// The program's appearance around the dashboard, which is dark either way.
QPalette programPalette(bool dark)
{
    QPalette palette;
    const QColor window = dark ? QColor(0x202124) : QColor(0xF6F6F6);
    const QColor text = dark ? QColor(0xEDEDED) : QColor(0x101010);
    for (auto [role, colour] : {std::pair {QPalette::Window, window}, {QPalette::WindowText, text},
             {QPalette::Base, dark ? QColor(0x2A2B2E) : QColor(Qt::white)}, {QPalette::Text, text},
             {QPalette::Button, dark ? QColor(0x35363A) : QColor(0xEDEDED)}, {QPalette::ButtonText, text}})
        palette.setColor(role, colour);
    return palette;
}

struct Look
{
    QString language;
    bool dark;
};

class DashboardFit : public ::testing::TestWithParam<Look>
{
protected:
    void SetUp() override
    {
        ReduceMotion::setOverride(true);
        QApplication::setPalette(programPalette(GetParam().dark));
    }
    void TearDown() override
    {
        ReduceMotion::setOverride(std::nullopt);
        QApplication::setPalette(QPalette());
    }
};

// Every page at every width: nothing lies outside the view or sticks out of its box, and
// every label's text fits. The trend chart is looked at with a day focused, as its legend
// is widest then.
TEST_P(DashboardFit, EveryPageFitsEveryWidth)
{
    const QString code = GetParam().language + (GetParam().dark ? u"-dark"_s : u"-light"_s);
    const auto language = *DesktopDashboardLanguage::fromRaw(GetParam().language);
    FakeLoader fake;
    fake.immediate = resultOf(testing::readerSnapshot());
    for (const Width &size : widths) {
        View view(language, fake.loader());
        view.resize(size.width, size.height);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(testing::loadSettled(view));
        // Every page, then the content page for one website, whose matrix lists its sections.
        QList<std::pair<DashboardPage, QString>> shown;
        for (DashboardPage page : allDashboardPages)
            shown.append({page, u"all"_s});
        shown.append({DashboardPage::content, u"personal"_s});
        for (const auto &[page, site] : shown) {
            const QString shot = u"dashboard-fit-%1-%2-%3%4"_s.arg(code)
                                     .arg(size.width)
                                     .arg(raw(page))
                                     .arg(site == u"all" ? QString() : u'-' + site);
            SCOPED_TRACE(shot.toStdString());
            view.selectSite(site);
            view.setPage(page);
            if (auto *chart = view.findChild<DesktopDashboardTrendChart *>()) {
                const DesktopDashboardChartPoint &middle = chart->points().at(chart->points().size() / 2);
                chart->setCursor(middle.date.toMSecsSinceEpoch());
            }
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QWidget *viewport = view.scrollArea()->viewport();
            EXPECT_LE(view.scrollArea()->widget()->width(), viewport->width()) << "the page runs off sideways";
            const QStringList found = misfits(view.pageArea(), viewport) + misfits(view.controls(), viewport);
            EXPECT_TRUE(found.isEmpty()) << found.join(u"\n"_s).toStdString();
            const QImage image = view.grab().toImage();
            testing::saveScreenshot(image, shot);
            const QColor corner = image.pixelColor(image.width() - 3, image.height() - 3);
            EXPECT_LT(testing::relativeLuminance(corner), 0.05) << "not dark: " << corner.name().toStdString();
            // The page below the fold too (its first 2,400 pixels: the event list runs long),
            // for a person to read, at the window's smallest and usual widths.
            if (size.width == 700 || size.width == 1320) {
                QWidget *area = view.pageArea();
                testing::saveScreenshot(
                    area->grab(QRect(0, 0, area->width(), std::min(area->height(), 2400))).toImage(),
                    shot + u"-page"_s);
            }
        }
    }
}

// The charts and the world map size their texts in the pages' unit: a size the dashboard
// gives is so many pixels, not points a third larger at 96 dots per inch.
TEST(DashboardTextUnit, ChartsAndTheWorldMapMatchThePages)
{
    ReduceMotion::setOverride(true);
    FakeLoader fake;
    fake.immediate = resultOf(testing::readerSnapshot());
    View view(DesktopDashboardLanguage::en, fake.loader());
    view.resize(1320, 860);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The result is taken once its report is built off the window's thread; the pages
    // come with it.
    ASSERT_TRUE(testing::loadSettled(view));
    const auto pixels = [](const QWidget *widget) { return widget ? QFontInfo(widget->font()).pixelSize() : -1; };
    const auto inside = [&](const QString &parent, const QString &name) -> QWidget * {
        auto *holder = view.findChild<QWidget *>(parent);
        return holder ? holder->findChild<QWidget *>(name) : nullptr;
    };

    auto *header = view.findChild<DesktopDashboardSectionHeader *>();
    ASSERT_NE(header, nullptr);
    const int panelTitle = pixels(header->titleLabel());
    EXPECT_EQ(panelTitle, 20);
    auto *chart = view.findChild<DesktopDashboardTrendChart *>();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(pixels(chart->findChild<QLabel *>(u"asset"_s)), 12) << "trend legend";

    view.setPage(DashboardPage::content);
    auto *matrix = view.findChild<DesktopDashboardLanguageMatrix *>();
    ASSERT_NE(matrix, nullptr);
    for (QLabel *label : matrix->widget()->findChildren<QLabel *>()) {
        if (label->parentWidget() == matrix->widget())
            continue;
        EXPECT_EQ(pixels(label), 12) << "matrix row title " << label->text().toStdString();
    }

    view.setPage(DashboardPage::world);
    const struct
    {
        QString parent;
        QString name;
        int pixels;
    } world[] {
        {u"dashboard-world-map"_s, u"title"_s, 20},
        {u"dashboard-world-map"_s, u"legend"_s, 12},
        {u"dashboard-world-site-asset"_s, u"caption"_s, 11},
        {u"dashboard-world-site-asset"_s, u"count"_s, 17},
        {u"dashboard-world-country-list"_s, u"title"_s, 13},
        {u"dashboard-world-country-list"_s, u"note"_s, 12},
    };
    for (const auto &text : world)
        EXPECT_EQ(pixels(inside(text.parent, text.name)), text.pixels)
            << text.parent.toStdString() << " " << text.name.toStdString();
    EXPECT_EQ(pixels(inside(u"dashboard-world-map"_s, u"title"_s)), panelTitle)
        << "the world's title is larger than every other panel's";
    EXPECT_EQ(DesktopDashboardWorldMapCanvas::tagFont().pixelSize(), 10);
    ReduceMotion::setOverride(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndAppearances, DashboardFit,
    ::testing::Values(Look {u"en"_s, false}, Look {u"zh"_s, false}, Look {u"th"_s, false}, Look {u"en"_s, true},
        Look {u"zh"_s, true}, Look {u"th"_s, true}),
    [](const auto &info) { return info.param.language.toStdString() + (info.param.dark ? "Dark" : "Light"); });

} // namespace
} // namespace nvl
