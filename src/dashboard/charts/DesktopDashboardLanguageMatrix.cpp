#include "dashboard/charts/DesktopDashboardLanguageMatrix.h"

#include "dashboard/data/DashboardLabels.h"
#include "dashboard/data/DesktopDashboardSnapshot.h"
#include "dashboard/data/DesktopDashboardTheme.h"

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
    for (const DesktopDashboardLanguageCell &cell : cells) {
        if (cell.language == language && cell.rowID() == rowID)
            return cell;
    }
    return std::nullopt;
}

double tint(std::optional<qint64> value, qint64 maximum)
{
    if (!value)
        return 0.04;
    // Negative values read as none of the maximum.
    const double share = std::max(0.0, double(*value) / double(std::max<qint64>(1, maximum)));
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
        QFont caption = font();
        caption.setPointSizeF(10);
        caption.setWeight(QFont::Medium);
        setFont(caption);
        const int textWidth = QFontMetrics(caption).horizontalAdvance(m_text) + 8;
        setMinimumSize(std::max(44, textWidth), 36);
    }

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
        if (t == QAccessible::Value)
            return static_cast<MatrixTile *>(widget())->accessibleValue();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *matrixTileFactory(const QString &className, QObject *object)
{
    if (className == u"QWidget"_s) {
        if (auto *tile = dynamic_cast<MatrixTile *>(object))
            return new MatrixTileAccessible(tile);
    }
    return nullptr;
}

QLabel *plainLabel(const QString &text, double points, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(points);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

DesktopDashboardLanguageMatrix::DesktopDashboardLanguageMatrix(QList<DesktopDashboardLanguageCell> cells,
    const QString &selectedLanguage, DesktopDashboardLanguage language, bool accessibilityTextSize, QWidget *parent)
    : QScrollArea(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(matrixTileFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(u"dashboard-language-matrix"_s);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);

    const QStringList columns = LanguageMatrixModel::columns(cells);
    const QStringList rows = LanguageMatrixModel::rows(cells);
    const qint64 maximum = LanguageMatrixModel::maximum(cells);
    const int titleWidth = accessibilityTextSize ? 180 : 112;
    const QLocale locale = language.locale();

    auto *grid = new QWidget;
    grid->setAutoFillBackground(false);
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(5);
    layout->setVerticalSpacing(6);
    layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *spacer = new QWidget(grid);
    spacer->setFixedSize(titleWidth, 1);
    layout->addWidget(spacer, 0, 0);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString &code = columns[c];
        auto *header = plainLabel(code == u"other"_s ? otherName(language) : code.toUpper(), 10, QFont::DemiBold, grid);
        header->setObjectName(code);
        header->setAlignment(Qt::AlignCenter);
        header->setMinimumSize(44, 26);
        const QColor colour = code == selectedLanguage ? DesktopDashboardTheme::cyan : DesktopDashboardTheme::secondary;
        header->setStyleSheet(u"color: %1"_s.arg(colour.name()));
        layout->addWidget(header, 0, int(c) + 1);
        m_headers.append(header);
    }
    int gridRow = 1;
    for (const QString &rowID : rows) {
        std::optional<DesktopDashboardLanguageCell> first;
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
        auto *titleLayout = new QVBoxLayout(title);
        titleLayout->setContentsMargins(0, 0, 0, 0);
        titleLayout->setSpacing(1);
        auto *name = plainLabel(first->title, 12, QFont::Medium, title);
        name->setWordWrap(true);
        name->setStyleSheet(u"color: %1"_s.arg(DesktopDashboardTheme::ink.name()));
        titleLayout->addWidget(name);
        if (first->section) {
            auto *site = plainLabel(dashboardSiteName(first->site, language), 11, QFont::Normal, title);
            site->setWordWrap(true);
            site->setStyleSheet(u"color: %1"_s.arg(DesktopDashboardTheme::muted.name()));
            titleLayout->addWidget(site);
        }
        if (!accessibilityTextSize) {
            // At most two lines each, the first two.
            for (QLabel *label : title->findChildren<QLabel *>()) {
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 2);
            }
        }
        layout->addWidget(title, gridRow, 0, Qt::AlignLeft | Qt::AlignVCenter);
        const QColor siteColour = DesktopDashboardTheme::siteColor(first->site);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString &code = columns[c];
            const std::optional<DesktopDashboardLanguageCell> shown = LanguageMatrixModel::cell(cells, rowID, code);
            const std::optional<qint64> value = shown ? shown->value : std::nullopt;
            QColor tint = siteColour;
            tint.setAlphaF(float(LanguageMatrixModel::tint(value, maximum)));
            auto *tile = new MatrixTile(tint, value ? locale.toString(*value) : u"—"_s, !value,
                code == selectedLanguage, value ? QLocale().toString(*value) : u"—"_s, grid);
            tile->setObjectName(rowID + u"/"_s + code);
            const std::optional<DesktopDashboardLanguage> spoken = DesktopDashboardLanguage::fromRaw(code);
            tile->setAccessibleName(first->title + u", "_s + (spoken ? spoken->name() : otherName(language)));
            layout->addWidget(tile, gridRow, int(c) + 1, Qt::AlignLeft | Qt::AlignVCenter);
            m_tiles.append(tile);
        }
        ++gridRow;
    }
    setWidget(grid);
    setMinimumHeight(grid->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}

} // namespace nvl
