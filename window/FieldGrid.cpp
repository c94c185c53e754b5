#include "window/FieldGrid.h"

namespace tandolo {

namespace {

constexpr int GridStep = 88;
constexpr int Margin = 8;

// Column and row within the left half for fields 1..16.
int LeftColumn(int k) {
    return ((k - 1) / 4 % 2) * 2 + (k - 1) % 2 + 1;
}
int LeftRow(int k) {
    return ((k - 1) / 8) * 2 + (k - 1) % 4 / 2 + 1;
}

} // namespace

int FieldColumn(std::int16_t n) {
    return n <= 16 ? LeftColumn(n) : 9 - LeftColumn(n - 16);
}

int FieldRow(std::int16_t n) {
    return n <= 16 ? LeftRow(n) : 5 - LeftRow(n - 16);
}

QRect FieldRect(std::int16_t n) {
    return {Margin + GridStep * (FieldColumn(n) - 1), Margin + GridStep * (FieldRow(n) - 1),
            FieldSize, FieldSize};
}

} // namespace tandolo
