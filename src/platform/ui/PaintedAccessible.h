#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

namespace nvl {

// An element a widget paints without a widget of its own (a row, a point, an entry), as
// assistive technology sees it: a leaf whose parent is the widget's own element. Subclasses
// give its place in the widget's coordinates, its texts and its role.
class PaintedItemAccessible : public QAccessibleInterface
{
public:
    explicit PaintedItemAccessible(QWidget *host);

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override { }
    // The local rectangle in screen coordinates.
    QRect rect() const override;
    // Offscreen while the local rectangle lies outside what the widget shows.
    QAccessible::State state() const override;

protected:
    QWidget *host() const { return m_host.data(); }
    // Where the element is drawn, in the host's coordinates.
    virtual QRect localRect() const = 0;

private:
    QPointer<QWidget> m_host;
};

// A widget whose painted elements are its children. Each child is made when first asked for
// and kept, registered, until the widget's element goes.
class PaintedAccessible : public QAccessibleWidget
{
public:
    PaintedAccessible(QWidget *widget, QAccessible::Role role);
    ~PaintedAccessible() override;

    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

protected:
    // The element of child `index`, which lies in 0 ..< childCount().
    virtual QAccessibleInterface *makeChild(int index) const = 0;

private:
    mutable QHash<int, QAccessible::Id> m_children;
};

} // namespace nvl
