#include "shell/PendingPage.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

PendingPage::PendingPage(const QString &place, const QString &pageName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectNameFor(place));
    auto *label = new QLabel(pageName + u" — not built yet"_s, this);
    label->setObjectName(u"pending-label"_s);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setEnabled(false); // drawn in the palette's dimmed text colour
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    setAccessibleName(label->text());
}

QString PendingPage::objectNameFor(const QString &place)
{
    return u"pending-"_s + place;
}

} // namespace nvl
