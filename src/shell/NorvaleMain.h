#pragma once

#include <functional>

namespace nvl {

class ReaderWindow;

// The program: prepares the process (the media backend, the private scheme), starts the
// application, checks the bundle, composes the services, the model and the window, and
// runs the event loop until the application quits. Returns the exit code: 1 when the
// bundle folder is missing. "--version" prints the bundle's name, version and build.
// `shown` is called once the window is shown (a start-up measure watches it there).
// Once the application has quit, the process ends from here with the event loop's exit
// code, after what a quit writes is written (see endProcessAfterQuit in NorvaleMain.cpp).
int runNorvale(int argc, char **argv, const std::function<void(ReaderWindow &)> &shown = {});

} // namespace nvl
