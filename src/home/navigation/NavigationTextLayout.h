#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>
#include <QTextLayout>
#include <memory>

class QPainter;

namespace nvl {

// A plain text wrapped to a width at word boundaries (anywhere inside a word longer
// than the width), to its full height, with extra space between lines. Markup in the
// text is drawn as the characters it is made of.
class NavigationTextLayout
{
public:
    NavigationTextLayout(const QString &text, const QFont &font, qreal width, qreal lineSpacing = 0);

    qreal height() const { return m_height; }
    // The baseline of the first line, from the top; 0 for an empty text.
    qreal firstBaseline() const { return m_firstBaseline; }

    void draw(QPainter &painter, QPointF topLeft, const QColor &color) const;

private:
    std::unique_ptr<QTextLayout> m_layout;
    qreal m_height = 0;
    qreal m_firstBaseline = 0;
};

} // namespace nvl
