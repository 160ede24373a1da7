/*
 * Builds a heading once, in the constructor: the styled labels come first, then the baseline
 * correction that reads their fonts, then the nested layouts that make the labels children of the
 * widget. The text size is read during construction and nothing here recomputes it later.
 */
#include "dashboard/kit/DesktopDashboardSectionHeader.h"

#include "dashboard/data/DesktopDashboardTheme.h"
#include "dashboard/kit/DashboardAccessibility.h"
#include "dashboard/kit/DashboardFonts.h"
#include "platform/ui/TextSize.h"
#include "platform/ui/TextStyles.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

namespace theme = DesktopDashboardTheme;

// Plain text format shows markup characters in a heading literally instead of interpreting them.
// The label has no parent until a layout adopts it.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &colour, bool wraps)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wraps);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The smallest caption style, monospaced and semibold, with a letter spacing of 1.
QFont indexFont()
{
    const TextStyle style = TextStyle::caption2;
    QFont font = dashboardMonospacedFont(
        scaledMetric(TextStyles::spec(style).pointSize, style, TextSizeSetting::current()), QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return font;
}

} // namespace

DesktopDashboardSectionHeader::DesktopDashboardSectionHeader(
    const QString &index, const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_index(plainLabel(index, indexFont(), theme::cyan, false))
    , m_title(plainLabel(title, dashboardFont(20, QFont::DemiBold), theme::ink, true))
    , m_subtitle(plainLabel(subtitle, dashboardFont(12, QFont::Normal), theme::muted, true))
{
    setDashboardAccessibleKind(m_index, DashboardAccessibleKind::decorative);
    setDashboardAccessibleKind(m_title, DashboardAccessibleKind::heading);
    // A vertical policy of Maximum makes the size hint the upper limit, so spare height goes to
    // the content around the heading.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    // Both top aligned, the index moved down so that the first baselines meet.
    const double baselineGap = QFontMetricsF(m_title->font()).ascent() - QFontMetricsF(m_index->font()).ascent();
    // Ascents of 19 and 10.4 give a gap of 8.6, so the index moves down by 9. If the index has the
    // greater ascent, the gap is negative and the margin stays 0.
    m_index->setContentsMargins(0, std::max(0, int(std::lround(baselineGap))), 0, 0);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(9);
    row->addWidget(m_index, 0, Qt::AlignTop);
    // The stretch gives the title all the width the index leaves, and it wraps within that.
    row->addWidget(m_title, 1, Qt::AlignTop);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addLayout(row);
    column->addWidget(m_subtitle);
}

} // namespace nvl
