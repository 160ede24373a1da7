#pragma once

#include <QString>
#include <QWidget>

namespace nvl {

// The stand-in for a page the program does not have yet: the page's name and "not
// built yet", nothing else. Its object name is "pending-" followed by the place it
// stands for ("pending-landing", "pending-reading", "pending-feature-about").
class PendingPage final : public QWidget
{
    Q_OBJECT

public:
    PendingPage(const QString &place, const QString &pageName, QWidget *parent = nullptr);

    static QString objectNameFor(const QString &place);
};

} // namespace nvl
