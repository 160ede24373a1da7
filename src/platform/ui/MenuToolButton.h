#pragma once

#include <QToolButton>

namespace nvl {

// A tool button that opens its menu and draws no menu arrow: its symbol or text already
// says it is a menu. The arrow is left out of the style option rather than hidden with a
// style sheet, because a button with a style sheet keeps the palette it was first
// polished with and would light up in the old scheme after the reader changed it.
class MenuToolButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void initStyleOption(QStyleOptionToolButton *option) const override;
};

} // namespace nvl
