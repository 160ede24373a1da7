#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace nvl {

// The stand-in for a page the program does not have yet: one line that names the page
// and says it is not built yet, nothing else. Its object name is "pending-" followed by
// the place it stands for ("pending-landing", "pending-reading", "pending-feature-about").
class PendingPage final : public QWidget
{
    Q_OBJECT

public:
    PendingPage(const QString &place, const QString &text, QWidget *parent = nullptr);

    // The line in another language.
    void setText(const QString &text);

    static QString objectNameFor(const QString &place);

private:
    QLabel *m_label = nullptr;
};

} // namespace nvl
