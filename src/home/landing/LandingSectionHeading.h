#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QAbstractButton;

namespace nvl {

class ReaderModel;

// The numbered heading above a block of a landing page: the number, the title (a
// heading for assistive technology), and, when the page gives an action, a "View all"
// link at the trailing edge, all on one baseline.
class LandingSectionHeading final : public QWidget
{
    Q_OBJECT
public:
    // The link's text is read in the model's language; without `action` there is no link.
    LandingSectionHeading(const ReaderModel &model, QString number, QString title,
        std::function<void()> action = nullptr, QWidget *parent = nullptr);

    const QString &number() const { return m_number; }
    const QString &title() const { return m_title; }
    // The "View all" link, or null.
    QAbstractButton *link() const { return m_link; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    qreal baseline() const;
    void placeLink();

    QString m_number;
    QString m_title;
    QAbstractButton *m_link = nullptr;
};

} // namespace nvl
