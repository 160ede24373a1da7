#include "about/profile/DesktopProfileChapterKit.h"

#include "platform/ui/TextSize.h"

#include <QLabel>
#include <QPainter>

namespace nvl::DesktopProfileChapterKit {

bool accessibilitySize()
{
    return isAccessibilitySize(TextSizeSetting::current());
}

QFont styleFont(TextStyle style, QFont::Weight weight, LandingFonts::Design design, qreal spacing)
{
    const qreal size = TextStyles::spec(style).pointSize * textScale(style, TextSizeSetting::current());
    return LandingFonts::font(size, weight, design, spacing);
}

QFont pointFont(qreal points, QFont::Weight weight, LandingFonts::Design design, qreal spacing)
{
    return LandingFonts::font(
        scaledMetric(points, TextStyle::body, TextSizeSetting::current()), weight, design, spacing);
}

QLabel *label(const QString &text, const QFont &font, const QColor &ink, bool wrap, QWidget *parent)
{
    auto *result = new QLabel(parent);
    setUpLabel(result, text, font, ink, wrap);
    return result;
}

void setUpLabel(QLabel *label, const QString &text, const QFont &font, const QColor &ink, bool wrap)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setInk(label, ink);
}

void setInk(QWidget *widget, const QColor &ink)
{
    // Text inside a button takes the button text role.
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ink);
    widget->setPalette(palette);
}

QString chapterNumber(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QLabel *chapterOverline(const QString &text, QWidget *parent)
{
    return label(text, styleFont(TextStyle::caption2, QFont::Medium, LandingFonts::Design::monospaced, 1), secondaryInk,
        true, parent);
}

RuledBlock::RuledBlock(Edge edge, QWidget *parent)
    : QWidget(parent)
    , m_edge(edge)
{
}

void RuledBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, m_edge == Edge::top ? 0 : height() - 1, width(), 1), ruleInk);
}

VisualPanel::VisualPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VisualPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), paper);
    painter.fillRect(QRect(0, height() - 1, width(), 1), ruleInk);
}

} // namespace nvl::DesktopProfileChapterKit
