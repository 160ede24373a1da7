#pragma once

#include <QWidget>

namespace nvl {

class ReaderModel;

// The panel of a list with nothing to show: a magnifying glass, "No results" and a
// hint to try a shorter keyword or another section, centred in muted text with 50
// points above and below.
class LandingEmptyState final : public QWidget
{
    Q_OBJECT
public:
    explicit LandingEmptyState(const ReaderModel &model, QWidget *parent = nullptr);

    QString title() const;
    QString hint() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    const ReaderModel &m_model;
};

} // namespace nvl
