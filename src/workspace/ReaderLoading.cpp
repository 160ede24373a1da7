#include "workspace/ReaderLoading.h"

#include "platform/ui/TextStyles.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

ReaderLoading::ReaderLoading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"readerLoading"_s);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(32, 32, 32, 32);
    m_caption = new QLabel(this);
    m_caption->setObjectName(u"readerLoadingCaption"_s);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    m_caption->setFont(TextStyles::font(TextStyle::callout));
    stack->addWidget(m_caption, 0, Qt::AlignCenter);
    applyColour();
}

void ReaderLoading::setText(const QString &text)
{
    m_caption->setText(text);
}

QString ReaderLoading::text() const
{
    return m_caption->text();
}

void ReaderLoading::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
}

// The pane's text faded towards its paper, as the empty state's description is.
void ReaderLoading::applyColour()
{
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55);
    QPalette colours = m_caption->palette();
    colours.setColor(QPalette::WindowText, secondary);
    m_caption->setPalette(colours);
}

void ReaderLoading::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // The paper of the pane the state stands in.
    QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
    if (m_announcing)
        return;
    // Announced from the next turn of the event loop: the window hands the frame on at
    // the end of this paint pass.
    m_announcing = true;
    QTimer::singleShot(0, this, [this] {
        m_announcing = false;
        Q_EMIT painted();
    });
}

} // namespace nvl
