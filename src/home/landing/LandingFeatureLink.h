#pragma once

#include "home/landing/LandingPalette.h"

#include <QAbstractButton>
#include <functional>

namespace nvl {

class ReaderModel;

// A tile that leads to a feature, a collection or a shelf: a symbol, the title and
// description of a landing text key, and a chevron, on a rounded surface at least 90
// high. The description may take as many lines as it needs.
class LandingFeatureLink final : public QAbstractButton
{
    Q_OBJECT
public:
    // `color` tints the symbol and the chevron in the current scheme. Title and
    // description are the key's text and the text of the key followed by
    // "Description" ("music" uses "musicDescription"), in the model's language.
    LandingFeatureLink(const ReaderModel &model, QString key, QString symbol, LandingColorPair color,
        std::function<void()> action, QWidget *parent = nullptr);

    const QString &key() const { return m_key; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString title() const;
    QString description() const;
    qreal textWidth(qreal width) const;

    const ReaderModel &m_model;
    QString m_key;
    QString m_symbol;
    LandingColorPair m_color;
};

} // namespace nvl
