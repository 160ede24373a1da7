#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

namespace nvl::DesktopProfilePortrait {

// The frame every page shows the author in, in the pixels of the bundle's picture.
inline constexpr QRect crop {220, 25, 640, 700};
// The size of the cut picture, whatever part of the frame the picture covered.
inline constexpr QSize size {640, 700};

// The author's half-length portrait: the bundle's "Profile/orlen-portrait.png" cut to
// the frame. Read on first use and kept for the life of the process, an absent
// portrait as well; nothing when the file is missing or unreadable or the frame lies
// outside the picture.
const std::optional<QImage> &halfLength();
// Begins reading the half-length portrait on a thread of its own, for a first use that
// comes later (the landing page's first paint): the read no longer holds the main
// thread, and halfLength() waits only for what is left of it. Main thread only, like
// halfLength().
void prefetch();

// The same steps for one file, read now.
std::optional<QImage> read(const QString &path);
// The frame cut from `picture` where they overlap, stretched to `size`; nothing when
// they do not overlap.
std::optional<QImage> cut(const QImage &picture);

// The portrait to show: the half-length portrait, else the "person.crop.rectangle"
// symbol drawn in `symbolColor` at `size`.
QPixmap image(const QColor &symbolColor);
// The same choice for a given portrait.
QPixmap imageOf(const std::optional<QImage> &portrait, const QColor &symbolColor);

} // namespace nvl::DesktopProfilePortrait
