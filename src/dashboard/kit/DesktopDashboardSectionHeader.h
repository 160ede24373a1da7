#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace nvl {

// A numbered section heading of the dashboard: a short index label in cyan beside the
// title, and one explanatory line below. Assistive technology reads it as a container
// whose title is a heading; the index is not read.
class DesktopDashboardSectionHeader final : public QWidget
{
    Q_OBJECT

public:
    DesktopDashboardSectionHeader(
        const QString &index, const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QLabel *indexLabel() const { return m_index; }
    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QLabel *m_index;
    QLabel *m_title;
    QLabel *m_subtitle;
};

} // namespace nvl
