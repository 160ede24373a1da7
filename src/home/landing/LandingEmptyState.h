#pragma once

#include "library/Language.h"

#include <QWidget>

namespace nvl {

// What a landing list shows when it has nothing: a magnifying glass, "No results" and
// the hint to try a shorter keyword or another section, centred across the width in
// the muted text colour, with 50 points above and below. The texts are read once, in
// the language given; the colour follows the colour scheme at every paint.
class LandingEmptyState final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int verticalPadding = 50;
    static constexpr int spacing = 10;
    static constexpr int symbolSize = 26;

    explicit LandingEmptyState(Language language, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    const QString &hint() const { return m_hint; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_title;
    QString m_hint;
};

// One line of small text in the muted colour (the count line of a shelf list), painted
// as plain text in the font given; the colour follows the colour scheme at every paint.
class LandingMutedLine final : public QWidget
{
    Q_OBJECT
public:
    LandingMutedLine(QString text, QFont font, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_text;
};

} // namespace nvl
