#pragma once

class QColor;
class QFont;
class QLabel;
class QWidget;

namespace nvl {

// A label in `font` that shows its text as plain text: content is never read as markup.
QLabel *plainLabel(const QFont &font, QWidget *parent = nullptr);

// Colours the widget's text (its window text and text roles).
void setForeground(QWidget *widget, const QColor &color);

// Hides a replaced part at once and deletes it once the event being handled is done: the
// part may be the sender of the signal that replaces it (a chip pressed). Null is ignored.
void retire(QWidget *widget);

} // namespace nvl
