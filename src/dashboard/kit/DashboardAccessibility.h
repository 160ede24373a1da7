#pragma once

class QString;
class QWidget;

namespace nvl {

// How the kit's widgets present themselves to assistive technology.
enum class DashboardAccessibleKind {
    // Purely decorative: no name, no children, reported invisible.
    decorative,
    // Read as a heading named by the label's text.
    heading,
};

// Marks `widget` as `kind` (any widget, a plain QLabel included).
void setDashboardAccessibleKind(QWidget *widget, DashboardAccessibleKind kind);

// Makes `widget` one element named `name` whose value is `value` (a figure and its
// label); its parts are not read on their own.
void setDashboardAccessibleValue(QWidget *widget, const QString &name, const QString &value);
// The value given by setDashboardAccessibleValue; empty for any other widget.
QString dashboardAccessibleValue(const QWidget *widget);

// Installs, once, the accessible interfaces of the kit: the marked widgets, and the
// metric tile as one element named by its title with its value as value.
void installDashboardAccessibility();

} // namespace nvl
