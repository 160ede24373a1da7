#include "home/landing/LandingPageFrame.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace nvl {

namespace {

// The scroll area makes its content at least as tall as the content's least height,
// which a layout takes from its blocks at their narrowest, where every text wraps most.
// The column is never that narrow: where the content's height follows its width, that
// height alone counts, so the page ends at its footer instead of at a height it never has.
class ScrollContent final : public QWidget
{
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override
    {
        const QSize least = QWidget::minimumSizeHint();
        return hasHeightForWidth() ? QSize(least.width(), 0) : least;
    }
};

} // namespace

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

    auto *content = new ScrollContent;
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
