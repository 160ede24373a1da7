#include "home/landing/LandingPageFrame.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

LandingPageFrame LandingPageFrame::build(
    QWidget &page, const QString &name, const QString &columnName, int maximumColumnWidth)
{
    page.setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *scrollArea = new QScrollArea(&page);
    scrollArea->setObjectName(name + u"-scroll"_s);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->viewport()->setAutoFillBackground(false);
    layout->addWidget(scrollArea);

    auto *content = new QWidget;
    content->setObjectName(name + u"-content"_s);
    content->setAutoFillBackground(false);
    auto *centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    // The sides only take what the column cannot: it expands, they merely may grow.
    centring->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    auto *column = new QWidget(content);
    column->setObjectName(columnName);
    column->setMaximumWidth(maximumColumnWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addWidget(column, 0, Qt::AlignTop);
    centring->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Minimum));

    scrollArea->setWidget(content);
    return {scrollArea, column};
}

} // namespace nvl
