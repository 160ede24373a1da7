#pragma once

class QWidget;

namespace nvl {

// Has assistive technology read `widget` as a heading, named by its accessible name or,
// for a label without one, by the label's text. The mark is a property of the widget, so
// a plain QLabel made anywhere can carry it.
void markAsHeading(QWidget *widget);

} // namespace nvl
