#pragma once

#include <QImage>

namespace tandolo {

enum class IconStyle {
    Colour,     // white window, cyan title bar, grey shadow
    Monochrome, // black title bar, dithered shadow: for the 2-colour image
};

// The program icon, a small window seen at a slant, drawn on a transparent
// square of the given size. Without antialiasing every pixel is a colour of
// the drawing, as the 16-colour and 2-colour images need.
QImage DrawProgramIcon(int size, IconStyle style, bool antialias);

} // namespace tandolo
