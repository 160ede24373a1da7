#pragma once

// Notes the layout work that reaches widgets while it watches: a layout run on a request,
// or a widget given another size. A test of widgets laid out ahead expects none inside them.

#include <QApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QResizeEvent>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <utility>

namespace nvl::testing {

class LayoutWork final : public QObject
{
public:
    LayoutWork() { QApplication::instance()->installEventFilter(this); }

    // What reached the widgets that `inside` holds now, as "class name in parent: what".
    QStringList within(const std::function<bool(const QWidget &)> &inside) const
    {
        QStringList names;
        for (const auto &[widget, what] : m_done) {
            if (!widget || !inside(*widget))
                continue;
            const QWidget *parent = widget->parentWidget();
            names << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName()
                    + QStringLiteral(" in ")
                    + (parent ? QString::fromLatin1(parent->metaObject()->className()) + u' ' + parent->objectName()
                              : QString())
                    + QStringLiteral(": ") + what;
        }
        return names;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::LayoutRequest) {
            m_done.append({widget, QStringLiteral("layout")});
        } else if (event->type() == QEvent::Resize) {
            const auto *resize = static_cast<QResizeEvent *>(event);
            if (resize->size() != resize->oldSize())
                m_done.append({widget,
                    QStringLiteral("%1x%2 to %3x%4")
                        .arg(resize->oldSize().width())
                        .arg(resize->oldSize().height())
                        .arg(resize->size().width())
                        .arg(resize->size().height())});
        }
        return false;
    }

private:
    QList<std::pair<QPointer<QWidget>, QString>> m_done;
};

} // namespace nvl::testing
