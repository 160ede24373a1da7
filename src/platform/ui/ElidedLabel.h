#pragma once

#include <QLabel>
#include <QString>

namespace nvl {

// One line of plain text that ends in an ellipsis where the label is too narrow for it,
// cut between user-perceived characters, never inside one and never without the mark.
// The whole text stays the label's accessible name; text() is what is drawn.
class ElidedLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }

    // Wide enough for the whole text on one line; the label asks for no width of its
    // own below that.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace nvl
