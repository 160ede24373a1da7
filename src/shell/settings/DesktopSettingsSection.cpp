/*
 * Provides the settings sheet's card surface and the numbered section that puts a header above its
 * content. The panel paints itself from its stored colours, so a change needs just a repaint. The
 * section paints nothing and instead pushes its colours into its labels through showColors(), both
 * at construction and on each setColors(). It does not pass them on to the content, which has to
 * be coloured separately.
 */
#include "shell/settings/DesktopSettingsSection.h"

#include "platform/ui/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

DesktopSettingsPanel::DesktopSettingsPanel(QWidget *parent)
    : QWidget(parent)
{
}

void DesktopSettingsPanel::setColors(const DesktopSettingsColors &colors)
{
    m_colors = colors;
    update();
}

void DesktopSettingsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border lies inside the shape: the rectangle is inset by half the line width.
    const qreal inset = borderWidth / 2;
    // With a border of 0.75 the inset is 0.375, so on a panel 100 wide the stroke covers exactly 0
    // to 100 and is not clipped.
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    painter.fillPath(path, m_colors.paper);
    painter.setPen(QPen(DesktopSettingsColors::faded(m_colors.primary, borderOpacity), borderWidth));
    painter.drawPath(path);
}

// `content` must not be null, since it is reparented here. The labels have to exist before
// showColors() runs at the end.
DesktopSettingsSection::DesktopSettingsSection(
    const QString &number, const QString &title, const QString &icon, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_content(content)
{
    setObjectName(u"desktop-settings-section-"_s + number);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_number = new QLabel(number, this);
    m_number->setObjectName(u"desktop-settings-section-number"_s);
    // Plain text stops QLabel from reading markup into a string that happens to contain tags.
    m_number->setTextFormat(Qt::PlainText);
    m_number->setFont(DesktopSettingsFonts::style(TextStyle::caption, DesktopSettingsFonts::Design::monospaced));
    m_title = new QLabel(title, this);
    m_title->setObjectName(u"desktop-settings-section-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(DesktopSettingsFonts::font(15, QFont::DemiBold));
    m_symbol = new QLabel(this);
    m_symbol->setObjectName(u"desktop-settings-section-symbol"_s);
    m_symbol->setFixedSize(18, 18);
    header->addWidget(m_number);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_symbol);
    column->addLayout(header);

    content->setParent(this);
    column->addWidget(content);
    setAccessibleName(title);
    showColors();
}

void DesktopSettingsSection::setTitle(const QString &title)
{
    m_title->setText(title);
    // Assistive tools read this name rather than the label, so both must change together.
    setAccessibleName(title);
}

void DesktopSettingsSection::setColors(const DesktopSettingsColors &colors)
{
    m_colors = colors;
    showColors();
}

QString DesktopSettingsSection::number() const
{
    return m_number->text();
}

QString DesktopSettingsSection::title() const
{
    return m_title->text();
}

void DesktopSettingsSection::showColors()
{
    // Each label's palette is copied and given back with one role changed, which leaves its other
    // colours alone.
    QPalette numberPalette = m_number->palette();
    numberPalette.setColor(QPalette::WindowText, m_colors.accent);
    m_number->setPalette(numberPalette);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, m_colors.primary);
    m_title->setPalette(titlePalette);
    // The colour is part of the rendered pixmap, so a new scheme needs a new one, made for the
    // widget's current pixel ratio.
    m_symbol->setPixmap(SymbolIcons::pixmap(m_icon, m_colors.secondary, {15, 15}, devicePixelRatioF()));
}

} // namespace nvl
