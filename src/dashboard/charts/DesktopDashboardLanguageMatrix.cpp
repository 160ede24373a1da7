/*
 * Turns a flat list of language cells into a painted heat grid inside a scroll area. The model
 * functions derive the columns, the rows, the largest value and each tile's opacity; the
 * constructor walks rows by columns once and creates a title or tile widget for each place. The
 * contents are fixed from then on, and only the geometry changes: fit() runs at the end of
 * construction and on each resize, sharing the title cells with the constructor. It needs the grid
 * to be installed in the scroll area first.
 */
#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"

#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardFonts.h"
#include "dashboard/kit/DashboardTextFit.h"
#include "platform/ui/PlainWidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace LanguageMatrixModel {

QStringList columns(const QList<DesktopDashboardLanguageCell> &cells)
{
    QStringList result;
    // Walking the fixed order rather than the cells keeps the columns in the same order whatever
    // order the cells come in. A cell whose language is not in that order gets no column.
    for (const QString &code : DesktopDashboardSnapshot::languageOrder()) {
        if (std::any_of(cells.begin(), cells.end(), [&](const auto &cell) { return cell.language == code; }))
            result.append(code);
    }
    return result;
}

QStringList rows(const QList<DesktopDashboardLanguageCell> &cells)
{
    QStringList result;
    for (const DesktopDashboardLanguageCell &cell : cells) {
        if (!result.contains(cell.rowID()))
            result.append(cell.rowID());
    }
    return result;
}

qint64 maximum(const QList<DesktopDashboardLanguageCell> &cells)
{
    // Starting at 1 keeps the divisor for the tints above zero. If all values are 0, each share is
    // 0 and each of those tiles gets the opacity 0.07.
    qint64 largest = 1;
    for (const DesktopDashboardLanguageCell &cell : cells) {
        if (cell.value)
            largest = std::max(largest, *cell.value);
    }
    return largest;
}

std::optional<DesktopDashboardLanguageCell> cell(
    const QList<DesktopDashboardLanguageCell> &cells, const QString &rowID, const QString &language)
{
    // When two cells share a row and a language, the earlier one is shown; the later one can still
    // raise maximum().
    for (const DesktopDashboardLanguageCell &cell : cells) {
        if (cell.language == language && cell.rowID() == rowID)
            return cell;
    }
    return std::nullopt;
}

double tint(std::optional<qint64> value, qint64 maximum)
{
    // Lower than the 0.07 that a value of 0 gets, so a missing number looks fainter than a real
    // zero.
    if (!value)
        return 0.04;
    // Negative values read as none of the maximum.
    const double share = std::max(0.0, double(*value) / double(std::max<qint64>(1, maximum)));
    // The square root lifts small shares so that they stay distinguishable. With a maximum of 100,
    // a value of 25 gives √0.25 × 0.25 + 0.07 = 0.195, and 100 gives 0.32, the strongest tint as
    // long as the value does not exceed the maximum.
    return std::sqrt(share) * 0.25 + 0.07;
}

} // namespace LanguageMatrixModel

namespace {

QString otherName(DesktopDashboardLanguage language)
{
    return language.text(u"其他"_s, u"Other"_s);
}

// One painted tile: the tinted face, the number, and the highlight's border.
class MatrixTile final : public QWidget
{
public:
    MatrixTile(QColor tint, QString text, bool missing, bool highlighted, QString accessibleValue, QWidget *parent)
        : QWidget(parent)
        , m_tint(tint)
        , m_text(std::move(text))
        , m_missing(missing)
        , m_highlighted(highlighted)
        , m_accessibleValue(std::move(accessibleValue))
    {
        const QFont caption = dashboardFont(TextStyle::caption2, QFont::Medium);
        setFont(caption);
        // The extra 8 is the 4 pixels paintEvent() keeps free on each side of the text, so a long
        // number widens its tile instead of being clipped.
        const int textWidth = QFontMetrics(caption).horizontalAdvance(m_text) + 8;
        setMinimumSize(std::max(44, textWidth), 36);
    }

    // A plain QWidget without a layout has no valid size hint; the grid needs this one to size the
    // tile in its aligned cell.
    QSize sizeHint() const override { return minimumSize(); }
    const QString &accessibleValue() const { return m_accessibleValue; }
    const QString &text() const { return m_text; }
    QColor tint() const { return m_tint; }
    bool highlighted() const { return m_highlighted; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(face, m_tint);
        if (m_highlighted) {
            QColor border = DesktopDashboardTheme::cyan;
            border.setAlphaF(0.85f);
            painter.setPen(QPen(border, 1));
            // Insetting by half the pen's width keeps the 1-pixel line inside the widget, and the
            // radius shrinks from 4 to 3.5 with it. No brush is set, so the tint beneath stays
            // visible.
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3.5, 3.5);
        }
        painter.setPen(m_missing ? DesktopDashboardTheme::muted : DesktopDashboardTheme::ink);
        painter.drawText(QRectF(rect()).adjusted(4, 0, -4, 0), Qt::AlignCenter, m_text);
    }

private:
    QColor m_tint;
    QString m_text;
    bool m_missing;
    bool m_highlighted;
    QString m_accessibleValue;
};

class MatrixTileAccessible final : public QAccessibleWidget
{
public:
    explicit MatrixTileAccessible(MatrixTile *tile)
        : QAccessibleWidget(tile, QAccessible::Cell)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        // The tile is painted, so its number has to be handed to assistive technology here. Other
        // texts, such as the name, come from the base class.
        if (t == QAccessible::Value)
            return static_cast<MatrixTile *>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

// Qt asks with the class names of an object's meta-object chain. MatrixTile declares no Q_OBJECT,
// so it is announced as "QWidget", like many other widgets, and the dynamic_cast picks out the
// tiles. A null result leaves the object to other factories.
QAccessibleInterface *matrixTileFactory(const QString &className, QObject *object)
{
    if (className == u"QWidget"_s) {
        if (auto *tile = dynamic_cast<MatrixTile *>(object))
            return new MatrixTileAccessible(tile);
    }
    return nullptr;
}

// A title line of a row: wrapped between words into at most two lines (no limit at
// accessibility sizes), the second cut short with "…".
DashboardFittedLabel *titleLine(
    const QString &text, const QFont &font, const QColor &colour, bool accessibilityTextSize, QWidget *parent)
{
    auto *label = new DashboardFittedLabel(text, accessibilityTextSize ? 0 : 2, parent);
    label->setFont(font);
    setForeground(label, colour);
    return label;
}

} // namespace

DesktopDashboardLanguageMatrix::DesktopDashboardLanguageMatrix(QList<DesktopDashboardLanguageCell> cells,
    const QString &selectedLanguage, DesktopDashboardLanguage language, bool accessibilityTextSize, QWidget *parent)
    : QScrollArea(parent)
{
    // The static's initializer runs on the first construction only, so the factory is installed
    // once for the process.
    static const bool installed = [] {
        QAccessible::installFactory(matrixTileFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"dashboard-language-matrix"_s);
    setFrameShape(QFrame::NoFrame);
    // The bar shows only when the columns are wider than the panel.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // fit() makes the area as high as its content, so there is nothing to scroll vertically.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid follows the viewport's width but is not squeezed below its minimum size; that
    // remainder is what scrolls.
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    const QStringList columns = LanguageMatrixModel::columns(cells);
    const QStringList rows = LanguageMatrixModel::rows(cells);
    const qint64 maximum = LanguageMatrixModel::maximum(cells);
    m_titleWidth = accessibilityTextSize ? 180 : 112;
    const int titleWidth = m_titleWidth;
    const QLocale locale = language.locale();
    const qreal captionSize = dashboardFont(TextStyle::caption2, QFont::DemiBold).pixelSize();

    auto *grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(5);
    layout->setVerticalSpacing(6);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Holds column 0 open in the header row. As the first entry of m_titleCells it is also where
    // fit() reads the current title width, even when there are no rows.
    auto *spacer = new QWidget(grid);
    spacer->setFixedSize(titleWidth, 1);
    layout->addWidget(spacer, 0, 0);
    m_titleCells.append(spacer);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString &code = columns[c];
        QLabel *header = plainLabel(dashboardMonospacedFont(captionSize, QFont::DemiBold), grid);
        header->setText(code == u"other"_s ? otherName(language) : code.toUpper());
        header->setObjectName(code);
        header->setAlignment(Qt::AlignCenter);
        header->setMinimumSize(44, 26);
        setForeground(
            header, code == selectedLanguage ? DesktopDashboardTheme::cyan : DesktopDashboardTheme::secondary);
        layout->addWidget(header, 0, int(c) + 1);
        m_headers.append(header);
    }
    int gridRow = 1;
    for (const QString &rowID : rows) {
        std::optional<DesktopDashboardLanguageCell> first;
        // The first cell of a row supplies the title, site and section for the whole row;
        // differing titles in later cells are not shown.
        for (const DesktopDashboardLanguageCell &cell : cells) {
            if (cell.rowID() == rowID) {
                first = cell;
                break;
            }
        }
        if (!first)
            continue;
        auto *title = new QWidget(grid);
        title->setFixedWidth(titleWidth);
        m_titleCells.append(title);
        auto *titleLayout = new QVBoxLayout(title);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        titleLayout->setSpacing(1);
        titleLayout->addWidget(titleLine(
            first->title, dashboardFont(12, QFont::Medium), DesktopDashboardTheme::ink, accessibilityTextSize, title));
        if (first->section) {
            titleLayout->addWidget(titleLine(dashboardSiteName(first->site, language), dashboardFont(11),
                DesktopDashboardTheme::muted, accessibilityTextSize, title));
        }
        layout->addWidget(title, gridRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
        const QColor siteColour = DesktopDashboardTheme::siteColor(first->site);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString &code = columns[c];
            const std::optional<DesktopDashboardLanguageCell> shown = LanguageMatrixModel::cell(cells, rowID, code);
            // A cell that is absent and a cell without a value end up alike: a dash on the
            // faintest tint.
            const std::optional<qint64> value = shown ? shown->value : std::nullopt;
            QColor tint = siteColour;
            tint.setAlphaF(float(LanguageMatrixModel::tint(value, maximum)));
            // The painted number is formatted in the dashboard language's locale, the accessible
            // value in the default QLocale.
            auto *tile = new MatrixTile(tint, value ? locale.toString(*value) : u"—"_s, !value,
                code == selectedLanguage, value ? QLocale().toString(*value) : u"—"_s, grid);
            tile->setObjectName(rowID + u"/"_s + code);
            // A code that is no dashboard language is read out as "Other".
            const std::optional<DesktopDashboardLanguage> spoken = DesktopDashboardLanguage::fromRaw(code);
            tile->setAccessibleName(first->title + u", "_s + (spoken ? spoken->name() : otherName(language)));
            layout->addWidget(tile, gridRow, int(c) + 1, Qt::AlignLeft | Qt::AlignVCenter);
            m_tiles.append(tile);
        }
        ++gridRow;
    }
    // The scroll area takes ownership of the grid. setWidget() also switches the grid's background
    // filling on, which is why it is switched off again afterwards.
    setWidget(grid);
    // The scroll area fills what it is given; the page shows through behind the tiles.
    grid->setAutoFillBackground(false);
    fit();
}

void DesktopDashboardLanguageMatrix::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fit();
}

void DesktopDashboardLanguageMatrix::fit()
{
    // A box a little narrower than the grid takes the difference from the title column,
    // down to 96, so that a column is not hidden for want of a few pixels.
    const int current = m_titleCells.isEmpty() ? m_titleWidth : m_titleCells.first()->minimumWidth();
    // What the grid needs besides the title column: the language columns and the spacing.
    const int columns = widget()->minimumSizeHint().width() - current;
    // With five columns of 44 and gaps of 5, the columns need 245. A width of 350 leaves a title
    // of 105; 330 would leave 85, which is raised to 96, so the grid needs 341 and scrolls; 400
    // leaves 155, cut to 112. The inner min keeps the lower bound from exceeding the upper one, as
    // std::clamp requires.
    const int title = std::clamp(width() - columns, std::min(96, m_titleWidth), m_titleWidth);
    // The first pass has to run even if the width is unchanged, because the title cells have no
    // fitted heights yet.
    if (title != current || !m_titlesFitted) {
        for (QWidget *cell : std::as_const(m_titleCells)) {
            cell->setFixedWidth(title);
            // A title's lines at this width: the grid gives an aligned cell no more height
            // than its one-line size hint asks for.
            if (QLayout *lines = cell->layout())
                cell->setMinimumHeight(lines->totalHeightForWidth(title));
        }
        m_titlesFitted = true;
        // Recomputes the layout at once, so that the size hints read below already reflect the new
        // widths and heights.
        widget()->layout()->activate();
    }
    // As high as the grid, and the bar below it only while the columns scroll.
    const bool scrolls = widget()->minimumSizeHint().width() > width();
    const int height = widget()->sizeHint().height() + (scrolls ? horizontalScrollBar()->sizeHint().height() : 0);
    // fit() also runs from resizeEvent(), and a new fixed height can cause another resize; once
    // the height has settled, nothing more is set.
    if (minimumHeight() != height || maximumHeight() != height)
        setFixedHeight(height);
}

} // namespace nvl
