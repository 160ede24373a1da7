#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardPalette.h"
#include "support/GuiScreenshots.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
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

// Every language of the matrix for three websites, values up to five digits.
QList<DesktopDashboardLanguageCell> eightColumns()
{
    QList<DesktopDashboardLanguageCell> cells;
    qint64 value = 48'213;
    for (const QString &site : {u"asset"_s, u"union"_s, u"personal"_s}) {
        for (const QString &code : DesktopDashboardSnapshot::languageOrder())
            cells.append(cell(site, std::nullopt, code, value = value * 7 / 9 + 13));
    }
    return cells;
}

TEST(DesktopDashboardLanguageMatrix, EightColumnsFitTheWidePanelWithoutScrolling)
{
    // 502 is the content the language panel holds at the widest column (1140 less margins,
    // half of it less the gap, less the panel's padding): every column, Other included,
    // shows without a bar to scroll it. A narrower box scrolls, with the bar under it.
    for (const auto &[width, scrolls] : {std::pair {502, false}, std::pair {380, true}}) {
        SCOPED_TRACE(width);
        DesktopDashboardLanguageMatrix matrix(eightColumns(), u"all"_s, DesktopDashboardLanguage::en);
        matrix.resize(width, 300);
        matrix.show();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(matrix.horizontalScrollBar()->isVisible(), scrolls);
        const QWidget *other = matrix.headers().last();
        ASSERT_EQ(other->objectName(), u"other"_s);
        const QRect onView(other->mapTo(matrix.viewport(), QPoint(0, 0)), other->size());
        EXPECT_EQ(matrix.viewport()->rect().contains(onView), !scrolls);
        EXPECT_EQ(matrix.height(), matrix.widget()->height() + (scrolls ? matrix.horizontalScrollBar()->height() : 0));
    }
}

// A panel's card: it paints its surface itself, over the dashboard's palette, whose window
// colour is the page's background.
class SurfaceCard final : public QWidget
{
public:
    SurfaceCard() { setPalette(dashboardPalette()); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), DesktopDashboardTheme::surface); }
};

TEST(DesktopDashboardLanguageMatrix, DrawsNoBandBehindItself)
{
    // On the panel's surface, the gaps between the title and the tiles and between the
    // tiles show the surface, not a band of the page's background.
    SurfaceCard card;
    auto *matrix
        = new DesktopDashboardLanguageMatrix(eightColumns(), u"all"_s, DesktopDashboardLanguage::en, false, &card);
    card.resize(520, 300);
    matrix->setGeometry(0, 0, 502, 300);
    card.show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QImage image = card.grab().toImage();
    const QWidget *first = matrix->tiles().at(0);
    const QWidget *second = matrix->tiles().at(1);
    const QPoint gap = second->mapTo(&card, QPoint(-2, second->height() / 2));
    const QPoint beforeTiles = first->mapTo(&card, QPoint(-3, first->height() / 2));
    for (const QPoint &at : {gap, beforeTiles})
        EXPECT_EQ(image.pixelColor(at).name(), DesktopDashboardTheme::surface.name()) << at.x() << "," << at.y();
}

TEST(DesktopDashboardLanguageMatrix, RowTitlesTakeTwoWholeLinesAndAreNeverCut)
{
    // A long Thai title and a long English one: at most two lines, broken between words,
    // each whole inside the title column and no line below the label's bottom edge.
    const QList<DesktopDashboardLanguageCell> cells {
        {u"personal"_s, u"services"_s, u"การจัดการความรู้และเครือข่ายผู้เชี่ยวชาญด้านการวิจัย"_s, u"th"_s, 120},
        {u"union"_s, u"people"_s, u"Professional services and solutions for research teams"_s, u"en"_s, 80}};
    DesktopDashboardLanguageMatrix matrix(cells, u"all"_s, DesktopDashboardLanguage::th);
    matrix.resize(500, 300);
    matrix.show();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    int titles = 0;
    for (QLabel *label : matrix.widget()->findChildren<QLabel *>()) {
        if (!label->parentWidget() || label->parentWidget() == matrix.widget())
            continue;
        ++titles;
        const QFontMetricsF metrics(label->font());
        const QStringList lines = label->text().split(u'\n');
        EXPECT_LE(lines.size(), 2) << label->text().toStdString();
        EXPECT_LE(metrics.lineSpacing() * qreal(lines.size()) - metrics.leading(), label->height() + 0.5)
            << label->text().toStdString() << " is cut at its bottom";
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), label->width() + 0.5) << line.toStdString();
        EXPECT_FALSE(label->wordWrap()) << "a wrapped label breaks inside a word where it must";
    }
    EXPECT_EQ(titles, 4) << "two rows of a title and a website";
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
