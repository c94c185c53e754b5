#include "window/BoardScale.h"

#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

// A title bar and frame, and a panel: Wayland tells no window about panels,
// so the available area there is the whole screen.
constexpr QSize FrameAllowance{16, 80};
// Below this the controls' texts could no longer be drawn at all.
constexpr double SmallestFactor = 0.25;

int Scaled(int length, double factor) {
    return static_cast<int>(std::lround(length * factor));
}

} // namespace

QRect BoardScale::Map(const QRect& board) const {
    const int left = Scaled(board.left(), factor);
    const int top = Scaled(board.top(), factor);
    const int right = Scaled(board.left() + board.width(), factor);
    const int bottom = Scaled(board.top() + board.height(), factor);
    return QRect(left, top, right - left, bottom - top).translated(offset);
}

bool BoardScale::IsWhole() const {
    return factor == std::floor(factor);
}

BoardScale FitBoard(QSize area) {
    const int whole =
        std::min(area.width() / BoardSize.width(), area.height() / BoardSize.height());
    double factor = whole;
    if (whole < 2) {
        factor = std::max(SmallestFactor,
                          std::min(static_cast<double>(area.width()) / BoardSize.width(),
                                   static_cast<double>(area.height()) / BoardSize.height()));
    }
    BoardScale scale;
    scale.factor = factor;
    scale.offset = QPoint((area.width() - Scaled(BoardSize.width(), factor)) / 2,
                          (area.height() - Scaled(BoardSize.height(), factor)) / 2);
    return scale;
}

bool WindowFits(QSize available) {
    return available.width() >= BoardSize.width() + FrameAllowance.width() &&
           available.height() >= BoardSize.height() + FrameAllowance.height();
}

} // namespace tandolo
