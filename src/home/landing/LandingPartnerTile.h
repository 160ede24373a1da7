#pragma once

#include <QAbstractButton>

namespace nvl {

class ReaderModel;

// A text tile for an outside website: its name and a caption under a hairline. Pressing
// it shows the site in the model's web preview; a text that is not an address does nothing.
class LandingPartnerTile final : public QAbstractButton
{
    Q_OBJECT
public:
    // `name` and `caption` are shown verbatim.
    LandingPartnerTile(ReaderModel &model, QString name, QString caption, QString url, QWidget *parent = nullptr);

    const QString &url() const { return m_url; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void openSite();

    ReaderModel &m_model;
    QString m_name;
    QString m_caption;
    QString m_url;
};

} // namespace nvl
