#include "shell/PendingPage.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

PendingPage::PendingPage(const QString &place, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectNameFor(place));
    m_label = new QLabel(this);
    m_label->setObjectName(u"pending-label"_s);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setEnabled(false); // drawn in the palette's dimmed text colour
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    setText(text);
}

void PendingPage::setText(const QString &text)
{
    m_label->setText(text);
    setAccessibleName(text);
}

QString PendingPage::objectNameFor(const QString &place)
{
    return u"pending-"_s + place;
}

} // namespace nvl
