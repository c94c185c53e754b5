#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tandolo {

// The window's own client area: the board and its controls at their places.
inline constexpr QSize BoardSize{719, 438};

// How the board and its controls are drawn in a window of another size:
// scaled by one factor and centred. At the window's own size it is factor 1
// at the origin, and every place is kept exactly.
struct BoardScale {
    double factor = 1.0;
    QPoint offset;

    // A rectangle of the board, in the window. Neighbouring rectangles keep
    // their common edges.
    QRect Map(const QRect& board) const;
    // Whether every picture pixel becomes a whole square block.
    bool IsWhole() const;
    bool operator==(const BoardScale&) const = default;
};

// The largest factor that fits the area: a whole one where at least two fit,
// so pictures stay crisp, and any factor below that.
BoardScale FitBoard(QSize area);

// Whether the window, with room for its frame and a panel the window system
// may not report, fits an available area of the screen.
bool WindowFits(QSize available);

} // namespace tandolo
