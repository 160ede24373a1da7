#pragma once

#include <exception>

namespace nvl {

// The PDF could not be written: the surface or the font configuration could not be made,
// a line does not fit a whole page, cairo reported a failure, or the finished file did
// not read back. Carries no detail: the user is told only that the PDF was not saved.
class DesktopPDFWriteError : public std::exception
{
public:
    const char *what() const noexcept override { return "The PDF could not be written."; }
};

} // namespace nvl
