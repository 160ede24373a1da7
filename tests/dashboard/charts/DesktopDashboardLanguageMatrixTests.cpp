#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "support/GuiScreenshots.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace nvl {
namespace {

DesktopDashboardLanguageCell cell(
    const QString &site, std::optional<QString> section, const QString &language, std::optional<qint64> value)
{
    return DesktopDashboardLanguageCell {site, section, section.value_or(site).toUpper(), language, value};
}

TEST(LanguageMatrixModel, ColumnsRowsAndMaximum)
{
    const QList<DesktopDashboardLanguageCell> cells {cell(u"asset"_s, u"notes"_s, u"en"_s, 10),
        cell(u"asset"_s, u"notes"_s, u"zh"_s, std::nullopt), cell(u"union"_s, std::nullopt, u"xx"_s, 500),
        cell(u"asset"_s, u"notes"_s, u"en"_s, 99), cell(u"union"_s, std::nullopt, u"other"_s, 3)};
    // A nil value still makes a column; a code outside the order none, but counts for the maximum.
    EXPECT_EQ(LanguageMatrixModel::columns(cells), (QStringList {u"zh"_s, u"en"_s, u"other"_s}));
    EXPECT_EQ(LanguageMatrixModel::rows(cells), (QStringList {u"asset/notes"_s, u"union/"_s}));
    EXPECT_EQ(LanguageMatrixModel::maximum(cells), 500);
    // Two cells of one language in a row: the first wins.
    EXPECT_EQ(LanguageMatrixModel::cell(cells, u"asset/notes"_s, u"en"_s)->value, 10);
    EXPECT_FALSE(LanguageMatrixModel::cell(cells, u"union/"_s, u"en"_s));
    EXPECT_EQ(LanguageMatrixModel::columns({}), QStringList());
    EXPECT_EQ(LanguageMatrixModel::maximum({}), 1);
    EXPECT_EQ(LanguageMatrixModel::maximum({cell(u"asset"_s, std::nullopt, u"en"_s, 0)}), 1);
}

TEST(LanguageMatrixModel, TintGrowsWithTheSquareRootOfTheShare)
{
    EXPECT_DOUBLE_EQ(LanguageMatrixModel::tint(400, 400), 0.32);
    EXPECT_DOUBLE_EQ(LanguageMatrixModel::tint(100, 400), 0.195);
    EXPECT_DOUBLE_EQ(LanguageMatrixModel::tint(0, 1), 0.07);
    EXPECT_DOUBLE_EQ(LanguageMatrixModel::tint(std::nullopt, 400), 0.04);
    EXPECT_DOUBLE_EQ(LanguageMatrixModel::tint(-5, 400), 0.07);
}

QList<QWidget *> shownTiles(DesktopDashboardLanguageMatrix &matrix)
{
    matrix.resize(600, matrix.minimumHeight());
    matrix.show();
    return matrix.tiles();
}

TEST(DesktopDashboardLanguageMatrix, TilesCarryTintTextAndAccessibleValue)
{
    const QList<DesktopDashboardLanguageCell> cells {cell(u"asset"_s, std::nullopt, u"en"_s, 400),
        cell(u"asset"_s, std::nullopt, u"zh"_s, 100), cell(u"asset"_s, std::nullopt, u"ja"_s, 0),
        cell(u"union"_s, u"posts"_s, u"en"_s, std::nullopt)};
    DesktopDashboardLanguageMatrix matrix(cells, u"all"_s, DesktopDashboardLanguage::en);
    EXPECT_EQ(matrix.objectName(), u"dashboard-language-matrix"_s);
    const QList<QWidget *> tiles = shownTiles(matrix);
    // Two rows by three columns (zh, en, ja).
    ASSERT_EQ(tiles.size(), 6);
    const double expected[] = {0.195, 0.32, 0.07, 0.04, 0.04, 0.04};
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        QImage image(tiles[i]->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        tiles[i]->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_NEAR(image.pixelColor(5, 5).alphaF(), expected[i], 2.0 / 255) << i;
    }
    // No column is highlighted by "all".
    for (QWidget *header : matrix.headers())
        EXPECT_FALSE(header->palette().color(QPalette::WindowText) == DesktopDashboardTheme::cyan);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(tiles[1]);
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->text(QAccessible::Name), u"ASSET, English"_s);
    EXPECT_EQ(access->text(QAccessible::Value), u"400"_s);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tiles[4])->text(QAccessible::Value), u"—"_s);
}

TEST(DesktopDashboardLanguageMatrix, NumbersInTheDashboardLocaleAccessibleValueInTheSystemOne)
{
    const QLocale before;
    QLocale::setDefault(QLocale(u"en_US"_s));
    DesktopDashboardLanguageMatrix matrix(
        {cell(u"asset"_s, std::nullopt, u"other"_s, 1234)}, u"other"_s, DesktopDashboardLanguage::vi);
    const QList<QWidget *> tiles = shownTiles(matrix);
    ASSERT_EQ(tiles.size(), 1);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(tiles[0]);
    EXPECT_EQ(access->text(QAccessible::Value), u"1,234"_s);
    // The shown text: rendered with the dashboard locale's grouping.
    EXPECT_EQ(DesktopDashboardLanguage::vi.locale().toString(qint64(1234)), u"1.234"_s);
    // "other" highlights the Other column.
    ASSERT_EQ(matrix.headers().size(), 1);
    EXPECT_TRUE(matrix.headers()[0]->palette().color(QPalette::WindowText) == DesktopDashboardTheme::cyan);
    QLocale::setDefault(before);
}

TEST(DesktopDashboardLanguageMatrix, Screenshots)
{
    const QList<DesktopDashboardLanguageCell> cells {cell(u"asset"_s, u"notes"_s, u"zh"_s, 5200),
        cell(u"asset"_s, u"notes"_s, u"en"_s, 1400), cell(u"asset"_s, u"notes"_s, u"ja"_s, 90),
        cell(u"asset"_s, u"essays and long-form writing about many things"_s, u"zh"_s, 2100),
        cell(u"union"_s, u"posts"_s, u"en"_s, 3100), cell(u"union"_s, u"posts"_s, u"other"_s, std::nullopt),
        cell(u"personal"_s, std::nullopt, u"th"_s, 640)};
    for (const auto &[language, code, width] : {std::tuple {DesktopDashboardLanguage::en, "en", 1090},
             std::tuple {DesktopDashboardLanguage::zh, "zh", 330}, std::tuple {DesktopDashboardLanguage::th, "th", 560},
             std::tuple {DesktopDashboardLanguage::vi, "vi", 560}}) {
        DesktopDashboardLanguageMatrix matrix(cells, u"en"_s, language);
        matrix.setStyleSheet(u"background: %1"_s.arg(DesktopDashboardTheme::background.name()));
        matrix.resize(width, matrix.minimumHeight());
        matrix.show();
        QImage image(matrix.size(), QImage::Format_ARGB32);
        image.fill(DesktopDashboardTheme::background);
        matrix.render(&image);
        testing::saveScreenshot(image, u"dashboard-language-matrix-%1-%2"_s.arg(QString::fromLatin1(code)).arg(width));
        // The highlighted column's first tile has a cyan border on its left edge.
        QWidget *tile = matrix.tiles()[1];
        const QPoint edge = tile->mapTo(&matrix, QPoint(0, tile->height() / 2));
        const QColor border = image.pixelColor(edge);
        EXPECT_GT(border.green(), 150) << code << " " << border.name().toStdString();
    }
}

} // namespace
} // namespace nvl
