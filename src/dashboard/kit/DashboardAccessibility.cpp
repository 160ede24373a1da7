#include "dashboard/kit/DashboardAccessibility.h"

#include "dashboard/kit/DesktopDashboardMetricTile.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace nvl {

namespace {

constexpr char kindProperty[] = "nvlDashboardAccessibleKind";
constexpr char valueProperty[] = "nvlDashboardAccessibleValue";

// An element whose parts are not read on their own: it has no children.
class LeafAccessible : public QAccessibleWidget
{
public:
    using QAccessibleWidget::QAccessibleWidget;
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
};

// Nothing to read: no text, no children, reported invisible.
class DecorativeAccessible final : public LeafAccessible
{
public:
    explicit DecorativeAccessible(QWidget *widget)
        : LeafAccessible(widget, QAccessible::NoRole)
    {
    }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
};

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
            if (const auto *label = qobject_cast<const QLabel *>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

// One element: the title as its name, the value as its value, its parts not read.
class TileAccessible final : public LeafAccessible
{
public:
    explicit TileAccessible(QWidget *widget)
        : LeafAccessible(widget, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        const auto *tile = static_cast<const DesktopDashboardMetricTile *>(widget());
        switch (kind) {
        case QAccessible::Name:
            return tile->title();
        case QAccessible::Value:
            return tile->value();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
};

// One element: its accessible name, and the figure it shows as its value.
class ValueAccessible final : public LeafAccessible
{
public:
    explicit ValueAccessible(QWidget *widget)
        : LeafAccessible(widget, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return dashboardAccessibleValue(widget());
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface *kitAccessible(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (className == QLatin1StringView(DesktopDashboardMetricTile::staticMetaObject.className()))
        return new TileAccessible(widget);
    if (object->property(valueProperty).isValid())
        return new ValueAccessible(widget);
    const QVariant kind = object->property(kindProperty);
    if (!kind.isValid())
        return nullptr;
    switch (static_cast<DashboardAccessibleKind>(kind.toInt())) {
    case DashboardAccessibleKind::decorative:
        return new DecorativeAccessible(widget);
    case DashboardAccessibleKind::heading:
        return new HeadingAccessible(widget);
    }
    return nullptr;
}

} // namespace

void setDashboardAccessibleKind(QWidget *widget, DashboardAccessibleKind kind)
{
    installDashboardAccessibility();
    widget->setProperty(kindProperty, static_cast<int>(kind));
    // A widget may have been given its interface already (a label setting its text asks
    // for one while accessibility is active): that one is dropped, and the next query
    // builds the kit's.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<DecorativeAccessible *>(existing) && !dynamic_cast<HeadingAccessible *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    if (kind == DashboardAccessibleKind::decorative) {
        widget->setAccessibleName(QString());
        widget->setFocusPolicy(Qt::NoFocus);
    }
}

void setDashboardAccessibleValue(QWidget *widget, const QString &name, const QString &value)
{
    installDashboardAccessibility();
    widget->setAccessibleName(name);
    widget->setProperty(valueProperty, value);
    // As for the kinds: an interface made before the property was set is dropped.
    QAccessibleInterface *existing = QAccessible::queryAccessibleInterface(widget);
    if (existing && !dynamic_cast<ValueAccessible *>(existing))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
}

QString dashboardAccessibleValue(const QWidget *widget)
{
    return widget ? widget->property(valueProperty).toString() : QString();
}

void installDashboardAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(kitAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace nvl
