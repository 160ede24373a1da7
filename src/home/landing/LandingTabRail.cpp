/*
 * Builds a row of text buttons that share one selection. A click writes the tab's value to the
 * selection, whose changed() signal then reaches each button, and the button compares the new
 * value with its own to set its checked state. The click itself checks nothing, so a change made
 * elsewhere takes the same path as a press.
 */
#include "home/landing/LandingTabRail.h"

#include "home/landing/LandingFonts.h"
#include "home/landing/LandingPalette.h"
#include "home/landing/LandingSelection.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

namespace nvl {

namespace {

constexpr int railSpacing = 26;
constexpr qreal leastWidth = 32;
constexpr qreal leastHeight = 36;
constexpr qreal underline = 2;

QFont railTitleFont(bool selected)
{
    return LandingFonts::font(14, selected ? QFont::DemiBold : QFont::Normal);
}

// One tab: its title centred, underlined while chosen. Checked follows the selection;
// a press asks for the tab's value and leaves the rest to the selection.
class TabButton final : public QAbstractButton
{
public:
    TabButton(const LandingTabRail::Tab &tab, LandingSelection &selection, QWidget *parent)
        : QAbstractButton(parent)
        , m_value(tab.second)
        , m_selection(selection)
    {
        setText(tab.first);
        setAccessibleName(tab.first);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(this, &QAbstractButton::clicked, this, [this] { m_selection.setValue(m_value); });
        connect(&m_selection, &LandingSelection::changed, this, &TabButton::follow);
        // Called once by hand, since the selection emits nothing for the value it already holds
        // when the tab is made.
        follow(m_selection.value());
    }

    QSize sizeHint() const override
    {
        // Sized for the semibold title so that choosing a tab does not move the others.
        const QFontMetricsF metrics(railTitleFont(true));
        // Rounded up so that a fractional width is not cut: a title 40.3 wide takes 41, and one 20
        // wide takes the least width, 32.
        return {int(std::ceil(std::max(leastWidth, metrics.horizontalAdvance(text())))),
            int(std::ceil(std::max(leastHeight, metrics.height())))};
    }

protected:
    // Empty because QAbstractButton would toggle the checked state on a click. Pressing the chosen
    // tab again would uncheck it, and setValue() with an equal text emits nothing that would check
    // it again.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        const LandingPalette palette(Appearance::schemeOf(this->palette()));
        const bool selected = isChecked();
        QPainter painter(this);
        if (isDown())
            painter.setOpacity(0.6);
        painter.setFont(railTitleFont(selected));
        painter.setPen(palette.c(selected ? LandingPalette::pageInk : LandingPalette::mutedText));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (selected)
            painter.fillRect(QRectF(0, height() - underline, width(), underline), palette.c(LandingPalette::linkBlue));
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange)
            update();
        QAbstractButton::changeEvent(event);
    }

private:
    void follow(const QString &selected)
    {
        setChecked(selected == m_value);
        update();
    }

    QString m_value;
    LandingSelection &m_selection;
};

} // namespace

LandingTabRail::LandingTabRail(QList<Tab> tabs, LandingSelection &selection, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(railSpacing);
    for (const Tab &tab : tabs) {
        auto *button = new TabButton(tab, selection, this);
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    // Takes the spare width, which keeps the fixed-size tabs together at the leading edge.
    row->addStretch(1);
}

} // namespace nvl
