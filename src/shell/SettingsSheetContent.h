#pragma once

class QWidget;

namespace nvl {

class Appearance;
class ReaderModel;

// What the settings sheet shows, made for the sheet `parent`. The settings view is not
// part of the program yet: until it is, its pending panel (Escape or the window's close
// button dismisses the sheet).
QWidget *settingsSheetContent(ReaderModel &model, Appearance &appearance, QWidget *parent);

} // namespace nvl
