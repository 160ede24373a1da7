/*
 * Builds a centred column of symbol, title and description once, then refills it on each
 * setContent call. Text colours and the symbol's pixmap are fixed from the scheme passed in, so a
 * change of scheme shows only after setContent runs again. The getters read back what that call
 * stored.
 */
#include "workspace/ReaderPlaceholder.h"

#include "platform/ui/SymbolIcons.h"
#include "platform/ui/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

constexpr int placeholderSymbolSize = 40;

QLabel *makeLabel(const QString &name, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Plain text keeps markup characters in a title or description literal.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(TextStyles::font(style));
    return label;
}

} // namespace

ReaderPlaceholder::ReaderPlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"readerPlaceholder"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    stack->setSpacing(8);
    // Equal stretches here and at the end share the spare height, keeping the group vertically
    // centred.
    stack->addStretch(1);
    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    stack->addWidget(m_symbol);
    QFont titleFont = TextStyles::font(TextStyle::title2);
    titleFont.setWeight(QFont::DemiBold);
    m_title = makeLabel(u"readerPlaceholderTitle"_s, TextStyle::title2, this);
    m_title->setFont(titleFont);
    stack->addWidget(m_title);
    m_description = makeLabel(u"readerPlaceholderDescription"_s, TextStyle::callout, this);
    stack->addWidget(m_description);
    stack->addStretch(1);
}

void ReaderPlaceholder::setContent(
    const QString &symbol, const QString &title, const QString &description, ColorScheme scheme)
{
    const QColor ink = scheme == ColorScheme::dark ? QColor(235, 235, 240) : QColor(28, 28, 30);
    QColor secondary = ink;
    secondary.setAlphaF(0.55);
    // Only the title takes full ink; the description and the symbol share the 55% opaque shade.
    for (QLabel *label : {m_title, m_description}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, label == m_title ? ink : secondary);
        label->setPalette(colours);
    }
    m_symbolName = symbol;
    // Rendered for the current device pixel ratio: at 2.0, 40 points need 80 pixels a side.
    m_symbol->setPixmap(SymbolIcons::pixmap(
        symbol, secondary, QSize(placeholderSymbolSize, placeholderSymbolSize), devicePixelRatioF()));
    m_title->setText(title);
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
}

QString ReaderPlaceholder::title() const
{
    return m_title->text();
}

QString ReaderPlaceholder::description() const
{
    // isHidden() reflects the label's own flag, so the text is still reported while the whole
    // placeholder is hidden.
    return m_description->isHidden() ? QString() : m_description->text();
}

} // namespace nvl
