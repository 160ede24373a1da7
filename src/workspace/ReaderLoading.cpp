#include "workspace/ReaderLoading.h"

#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

ReaderLoading::ReaderLoading(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"readerLoading"_s);
    auto *stack = new QVBoxLayout(this);
    m_indicator = new QProgressBar(this);
    m_indicator->setObjectName(u"readerLoadingIndicator"_s);
    m_indicator->setRange(0, 0);
    m_indicator->setTextVisible(false);
    m_indicator->setFixedSize(96, 12);
    stack->addWidget(m_indicator, 0, Qt::AlignCenter);
}

void ReaderLoading::setAccessibleText(const QString &text)
{
    m_indicator->setAccessibleName(text);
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
