#pragma once

#include <QAbstractButton>

namespace nvl {

class LandingSelection;

// A capsule-shaped choice chip bound to a selection: pressing it stores its value, and
// it looks chosen (semibold on the darker capsule, checked for assistive technology)
// exactly while the selection equals its value, the empty value included.
class LandingFacet final : public QAbstractButton
{
    Q_OBJECT
public:
    // `title` is shown verbatim; `selection` must outlive the facet.
    LandingFacet(QString title, QString value, LandingSelection &selection, QWidget *parent = nullptr);

    const QString &value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    void follow(const QString &selected);

    QString m_value;
    LandingSelection &m_selection;
};

} // namespace nvl
