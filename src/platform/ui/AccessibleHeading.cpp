#include "platform/ui/AccessibleHeading.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace nvl {

namespace {

const char headingProperty[] = "nvlAccessibleHeading";

class HeadingAccessible final : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Heading)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
            if (auto *label = qobject_cast<QLabel *>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *headingAccessible(const QString &, QObject *object)
{
    if (object->isWidgetType() && object->property(headingProperty).toBool())
        return new HeadingAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void markAsHeading(QWidget *widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(headingAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(headingProperty, true);
    // An interface made before the mark (while assistive technology listens) is made anew.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(widget);
        made && made->role() != QAccessible::Heading)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace nvl
