#include "maker/looks/LookAlike.h"

#include "picturefiles/PicturePlaces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>

namespace tandolo {

namespace {

// The look is kept at half the picture's resolution: enough for shapes, and
// each point already averages four pixels.
constexpr int LookSide = PictureSide / 2;
constexpr float LookScale = static_cast<float>(LookSide) / PictureSide;

// What a field shows where a picture smaller than a field leaves it empty.
constexpr QRgb EmptyField = qRgb(240, 240, 240);

// How often the look is blurred: each pass takes out detail below about two
// pixels more, and three leave what a child sees at a glance (shapes of 7
// pixels and more) while eyes, a hand or a few people far away fade.
constexpr int BlurPasses = 2;

// Points compared: every five pixels of the field, in blocks of 30 x 30
// pixels that overlap by half, each of which may move a little on its own.
constexpr int GridSide = 16;
constexpr int BlockSide = 6;
// The coarse search compares every ten pixels.
constexpr int CoarseGridSide = 8;

// How far one picture is laid over the other: cut closer by up to a sixth,
// shifted by up to a tenth of a field. The search goes coarse to fine; the
// blur keeps the difference smooth enough over a few pixels for that.
constexpr float CutScales[] = {1.0F, 0.93F, 0.86F};
constexpr float SmallestScale = 0.82F;
constexpr float MaxShift = 8.0F;
constexpr float CoarseStep = 4.0F;
constexpr float FinestStep = 0.5F;
constexpr float CutStep = 0.035F;
// Each block may then move by up to three pixels more on its own: a head
// that turns or tilts in a burst moves its block that far. Whether one
// picture is a much closer view of the other is judged with the blocks held
// to two pixels, as the sizes were measured (docs/look-alikes.md): the more
// the blocks may move, the better a plain or dark subject matches at its own
// size, and the closer view would no longer stand out.
constexpr int LooseShift = 3;
constexpr int HeldShift = 2;

// A picture taken from much closer (a face filling the picture, then the
// whole person) is another picture for a child, however alike the two come
// out laid over each other above: the measure blurs and lets blocks move, so
// a subject at 1.6 times its size can come close. Such pairs match far
// better at the closer view's size, below this share of their distance;
// pictures of a moment later match at most a little better there
// (docs/look-alikes.md).
constexpr std::array<float, 5> CloserScales = {0.5F, 0.56F, 0.62F, 0.68F, 0.74F};
constexpr double CloserViewShare = 0.77;
// Pictures closer than this are not judged as views from closer; photos taken
// 1.6 times closer come 9 apart and more (docs/look-alikes.md).
constexpr double CloserViewFrom = 2.0;

// Pictures that differ this much overall at their coarse best match are
// different photos, and are not compared in detail, which costs three times
// as much. The finer search brings look-alikes down by far less
// (docs/look-alikes.md).
constexpr double DetailedBelow = 2.0 * LookAlikeBelow;

constexpr int Channels = 3;

// What a difference of main colours weighs against the difference of
// brightness and colour point by point. A child tells a dull green picture
// from a grey one of the same shapes at once; main colours 12.5 apart are
// told apart (a green circuit board and a grey puzzle come 14.6 apart), while
// frames of one burst come at most 4.3 apart and a photo cut 8 % closer 10.3
// (docs/look-alikes.md).
constexpr double MainColourWeight = 1.8;

std::size_t Index(int x, int y) {
    return static_cast<std::size_t>((y * LookSide + x) * Channels);
}

// A binomial blur of radius 2 along rows and then columns, edges held.
void Blur(std::vector<float>& look) {
    constexpr float Weights[] = {1.0F / 16, 4.0F / 16, 6.0F / 16, 4.0F / 16, 1.0F / 16};
    std::vector<float> rows(look.size());
    for (int y = 0; y < LookSide; ++y) {
        for (int x = 0; x < LookSide; ++x) {
            for (std::size_t c = 0; c < Channels; ++c) {
                float sum = 0;
                for (int k = -2; k <= 2; ++k) {
                    sum += Weights[k + 2] * look[Index(std::clamp(x + k, 0, LookSide - 1), y) + c];
                }
                rows[Index(x, y) + c] = sum;
            }
        }
    }
    for (int y = 0; y < LookSide; ++y) {
        for (int x = 0; x < LookSide; ++x) {
            for (std::size_t c = 0; c < Channels; ++c) {
                float sum = 0;
                for (int k = -2; k <= 2; ++k) {
                    sum += Weights[k + 2] * rows[Index(x, std::clamp(y + k, 0, LookSide - 1)) + c];
                }
                look[Index(x, y) + c] = sum;
            }
        }
    }
}

// A placement of the moving picture under the fixed one: the fixed one's
// grid points, scaled about the middle and shifted, give the points of the
// moving one they are compared with. Below 1 the fixed picture is the one
// cut closer.
struct Placement {
    float scale = 1.0F;
    float dx = 0.0F;
    float dy = 0.0F;
};

// The fixed picture at the points of a grid, read once per comparison.
class Grid {
public:
    Grid(const PictureLook& look, int side) : side_(side) {
        samples_.reserve(static_cast<std::size_t>(side * side));
        for (int j = 0; j < side; ++j) {
            for (int i = 0; i < side; ++i) {
                samples_.push_back(look.At(Position(i), Position(j)));
            }
        }
    }

    int Side() const { return side_; }
    float Position(int i) const {
        return (static_cast<float>(i) + 0.5F) * PictureSide / static_cast<float>(side_);
    }
    const std::array<float, 3>& Sample(int i, int j) const {
        return samples_[static_cast<std::size_t>(j * side_ + i)];
    }

    // Gives the visitor the square difference at each point, or a negative
    // value where the placement puts the point outside the moving picture,
    // until it returns false.
    template <typename Visit>
    void Compare(const PictureLook& moving, Placement at, Visit visit) const {
        constexpr float middle = PictureSide / 2.0F;
        constexpr float slack = 1.0F;
        // Points of a row share where they fall vertically, those of a
        // column horizontally.
        struct Line {
            bool inside;
            PictureLook::Between between;
        };
        std::array<Line, GridSide> columns{};
        for (int i = 0; i < side_; ++i) {
            const float x = middle + at.scale * (Position(i) - middle) + at.dx;
            columns[static_cast<std::size_t>(i)] = {x >= -slack && x <= PictureSide + slack,
                                                    PictureLook::Place(x)};
        }
        for (int j = 0; j < side_; ++j) {
            const float y = middle + at.scale * (Position(j) - middle) + at.dy;
            const bool rowInside = y >= -slack && y <= PictureSide + slack;
            const PictureLook::Between row = PictureLook::Place(y);
            for (int i = 0; i < side_; ++i) {
                const Line& column = columns[static_cast<std::size_t>(i)];
                if (!rowInside || !column.inside) {
                    if (!visit(i, j, -1.0)) {
                        return;
                    }
                    continue;
                }
                const std::array<float, 3> m = moving.At(column.between, row);
                const std::array<float, 3>& f = Sample(i, j);
                double square = 0;
                for (std::size_t c = 0; c < Channels; ++c) {
                    const double d = f[c] - m[c];
                    square += d * d;
                }
                if (!visit(i, j, square)) {
                    return;
                }
            }
        }
    }

private:
    int side_;
    std::vector<std::array<float, 3>> samples_;
};

constexpr double Nothing = std::numeric_limits<double>::max();

// The mean square difference over the points the placement keeps; nothing
// when it keeps less than half of them, or as soon as it is sure to be
// above the given one.
double MeanSquare(const Grid& fixed, const PictureLook& moving, Placement at, double above) {
    const int points = fixed.Side() * fixed.Side();
    const double enough = above * points;
    double sum = 0;
    int count = 0;
    fixed.Compare(moving, at, [&](int, int, double square) {
        if (square >= 0) {
            sum += square;
            ++count;
        }
        return sum <= enough;
    });
    return sum <= enough && 2 * count >= points ? sum / count : Nothing;
}

constexpr int BlockStride = BlockSide / 2;
constexpr int BlocksPerSide = (GridSide - BlockSide) / BlockStride + 1;
using BlockSquares = std::array<double, BlocksPerSide * BlocksPerSide>;

// The mean square difference of each block; nothing for a block of which the
// placement keeps less than half the points.
BlockSquares Blocks(const Grid& fixed, const PictureLook& moving, Placement at) {
    // Sums and counts over the rectangles from the top left, so each block
    // costs four look-ups.
    constexpr int Side = GridSide + 1;
    std::array<double, Side * Side> sums{};
    std::array<int, Side * Side> counts{};
    const auto index = [](int i, int j) { return static_cast<std::size_t>(j * Side + i); };
    fixed.Compare(moving, at, [&](int i, int j, double square) {
        const bool kept = square >= 0;
        sums[index(i + 1, j + 1)] = (kept ? square : 0.0) + sums[index(i, j + 1)] +
                                    sums[index(i + 1, j)] - sums[index(i, j)];
        counts[index(i + 1, j + 1)] = (kept ? 1 : 0) + counts[index(i, j + 1)] +
                                      counts[index(i + 1, j)] - counts[index(i, j)];
        return true;
    });
    BlockSquares blocks{};
    std::size_t block = 0;
    for (int top = 0; top + BlockSide <= GridSide; top += BlockStride) {
        for (int left = 0; left + BlockSide <= GridSide; left += BlockStride, ++block) {
            const int right = left + BlockSide;
            const int bottom = top + BlockSide;
            const int count = counts[index(right, bottom)] - counts[index(left, bottom)] -
                              counts[index(right, top)] + counts[index(left, top)];
            // Taken apart from running sums, a block of equal points can come
            // out a rounding below zero, and its root would be no number.
            const double sum =
                std::max(0.0, sums[index(right, bottom)] - sums[index(left, bottom)] -
                                  sums[index(right, top)] + sums[index(left, top)]);
            blocks[block] = 2 * count >= BlockSide * BlockSide ? sum / count : Nothing;
        }
    }
    return blocks;
}

// The mean of the worse half of the blocks the placement keeps. Not the
// worst block alone: eyes that close, a hand or a few people that move make
// one block differ and leave the rest alike, and a child at a glance sees the
// same picture. Not all blocks either: another child where one stood, or
// one sitting where it stood, fills a few blocks of a room that is otherwise
// the same.
double WorseHalf(BlockSquares blocks) {
    const auto kept =
        static_cast<std::size_t>(std::partition(blocks.begin(), blocks.end(),
                                                [](double square) { return square != Nothing; }) -
                                 blocks.begin());
    if (kept == 0) {
        return Nothing;
    }
    const std::size_t worse = (kept + 1) / 2;
    std::nth_element(blocks.begin(), blocks.begin() + static_cast<std::ptrdiff_t>(worse - 1),
                     blocks.begin() + static_cast<std::ptrdiff_t>(kept), std::greater<>());
    double sum = 0;
    for (std::size_t block = 0; block < worse; ++block) {
        sum += blocks[block];
    }
    return sum / static_cast<double>(worse);
}

struct Coarse {
    Placement at;
    double meanSquare;
};

// The placement that matches best overall, on the coarse grid; nothing when
// none comes below the given mean square. The pictures as they are come
// first, so that most other placements can be given up after a few points.
Coarse CoarsePlacement(const Grid& fixed, const PictureLook& moving, double below) {
    Placement bestAt;
    double best = MeanSquare(fixed, moving, bestAt, below);
    for (float scale : CutScales) {
        for (float dy = -MaxShift; dy <= MaxShift; dy += CoarseStep) {
            for (float dx = -MaxShift; dx <= MaxShift; dx += CoarseStep) {
                const double square =
                    MeanSquare(fixed, moving, {scale, dx, dy}, std::min(best, below));
                if (square < best) {
                    best = square;
                    bestAt = {scale, dx, dy};
                }
            }
        }
    }
    return {bestAt, best};
}

// A placement and its mean square difference overall.
struct Refined {
    Placement at;
    double meanSquare;
};

// From the coarse placement, ever finer steps of shift and cut, one at a
// time, that match better overall.
Refined FinestPlacement(const Grid& fixed, const PictureLook& moving, Placement start,
                        float smallest = SmallestScale, float largest = 1.0F) {
    double best = MeanSquare(fixed, moving, start, Nothing);
    Placement bestAt = start;
    const auto tryAt = [&](Placement at) {
        const double square = MeanSquare(fixed, moving, at, best);
        if (square < best) {
            best = square;
            bestAt = at;
        }
    };
    float cutStep = CutStep;
    for (float step = CoarseStep / 2; step >= FinestStep; step /= 2, cutStep /= 2) {
        const Placement around = bestAt;
        for (int y = -1; y <= 1; ++y) {
            for (int x = -1; x <= 1; ++x) {
                if (x != 0 || y != 0) {
                    tryAt({around.scale, around.dx + static_cast<float>(x) * step,
                           around.dy + static_cast<float>(y) * step});
                }
            }
        }
        const Placement shifted = bestAt;
        for (const float scale : {shifted.scale - cutStep, shifted.scale + cutStep}) {
            if (scale >= smallest && scale <= largest) {
                tryAt({scale, shifted.dx, shifted.dy});
            }
        }
    }
    return {bestAt, best};
}

// The worse half of the blocks, as mean squares: with each block moved up to
// three pixels on its own, and held to two.
struct Fit {
    double loose = Nothing;
    double held = Nothing;
};

Fit Better(Fit a, Fit b) {
    return {std::min(a.loose, b.loose), std::min(a.held, b.held)};
}

// The worse half of the blocks once each block may move a little more on
// its own, as parts of a scene do when the camera moves (what is near moves
// more than what is far) and as a head turns or people walk a step. Up to
// the reach given: with HeldShift only both are the same.
Fit LooseBlocks(const Grid& fixed, const PictureLook& moving, Placement at, int reach) {
    BlockSquares loose;
    loose.fill(Nothing);
    BlockSquares held = loose;
    for (int y = -reach; y <= reach; ++y) {
        for (int x = -reach; x <= reach; ++x) {
            const BlockSquares blocks =
                Blocks(fixed, moving,
                       {at.scale, at.dx + static_cast<float>(x), at.dy + static_cast<float>(y)});
            const bool near = std::abs(x) <= HeldShift && std::abs(y) <= HeldShift;
            for (std::size_t block = 0; block < loose.size(); ++block) {
                loose[block] = std::min(loose[block], blocks[block]);
                if (near) {
                    held[block] = std::min(held[block], blocks[block]);
                }
            }
        }
    }
    return {WorseHalf(loose), WorseHalf(held)};
}

// The difference where the moving picture matches the fixed one best. The
// coarse grid can miss a small thing that the fine one sees (a spot near a
// corner matches best, every ten pixels, when it is moved off the picture),
// so the pictures as they are are refined as well, and the better kept.
Fit Match(const PictureLook& fixed, const PictureLook& moving, Placement coarse) {
    const Grid grid(fixed, GridSide);
    const Refined fromCoarse = FinestPlacement(grid, moving, coarse);
    const Refined asTheyAre = FinestPlacement(grid, moving, Placement{});
    return LooseBlocks(grid, moving,
                       fromCoarse.meanSquare <= asTheyAre.meanSquare ? fromCoarse.at : asTheyAre.at,
                       LooseShift);
}

// The distance with the pictures the right way round, as mean squares. Above
// twice the threshold it is the coarse overall difference, and not measured
// at all (a huge value) when no placement comes below the given mean square.
Fit Distance(const PictureLook& a, const PictureLook& b, double below) {
    // Either picture may be the one cut closer, so each is laid over the
    // other; that also makes the distance the same both ways.
    const Coarse overB = CoarsePlacement(Grid(a, CoarseGridSide), b, below);
    const Coarse overA = CoarsePlacement(Grid(b, CoarseGridSide), a, below);
    const double overall = std::min(overB.meanSquare, overA.meanSquare);
    if (overall > DetailedBelow * DetailedBelow) {
        return {overall, overall};
    }
    return Better(Match(a, b, overB.at), Match(b, a, overA.at));
}

// The difference where one picture matches the other best as a clearly
// closer view of it, taken from a half to three quarters of the way (the
// fixed picture is the closer one), anywhere in the other.
double CloserView(const PictureLook& fixedLook, const PictureLook& moving) {
    const Grid coarse(fixedLook, CoarseGridSide);
    Placement bestAt;
    double best = Nothing;
    for (const float scale : CloserScales) {
        const float reach = PictureSide / 2.0F * (1.0F - scale);
        for (float dy = -reach; dy <= reach; dy += CoarseStep) {
            for (float dx = -reach; dx <= reach; dx += CoarseStep) {
                const double square = MeanSquare(coarse, moving, {scale, dx, dy}, best);
                if (square < best) {
                    best = square;
                    bestAt = {scale, dx, dy};
                }
            }
        }
    }
    const Grid grid(fixedLook, GridSide);
    return LooseBlocks(grid, moving,
                       FinestPlacement(grid, moving, bestAt, CloserScales.front() - CutStep,
                                       CloserScales.back() + CutStep)
                           .at,
                       HeldShift)
        .held;
}

// Whether one picture is a clearly closer view of the other: it matches
// the other far better as such than as it is (with the blocks held to two
// pixels both ways).
bool CloserViewOf(const PictureLook& a, const PictureLook& b, double distance) {
    const double closer = std::sqrt(std::min(CloserView(a, b), CloserView(b, a)));
    return closer < CloserViewShare * distance;
}

} // namespace

PictureLook::PictureLook(const QImage& picture) {
    // The game shows the top-left corner of a larger picture, unscaled.
    QImage field(PictureSide, PictureSide, QImage::Format_RGB32);
    field.fill(EmptyField);
    if (!picture.isNull()) {
        const QImage rgb = picture
                               .copy(0, 0, std::min(picture.width(), PictureSide),
                                     std::min(picture.height(), PictureSide))
                               .convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < rgb.height(); ++y) {
            std::copy_n(reinterpret_cast<const QRgb*>(rgb.constScanLine(y)), rgb.width(),
                        reinterpret_cast<QRgb*>(field.scanLine(y)));
        }
    }
    look_.assign(static_cast<std::size_t>(LookSide * LookSide * Channels), 0.0F);
    for (int y = 0; y < PictureSide; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(field.constScanLine(y));
        for (int x = 0; x < PictureSide; ++x) {
            const auto r = static_cast<float>(qRed(line[x]));
            const auto g = static_cast<float>(qGreen(line[x]));
            const auto b = static_cast<float>(qBlue(line[x]));
            // Brightness and colour differences as television measures them.
            const float luma = 0.299F * r + 0.587F * g + 0.114F * b;
            const std::size_t at = Index(x / 2, y / 2);
            look_[at] += luma / 4;
            look_[at + 1] += 0.564F * (b - luma) / 4;
            look_[at + 2] += 0.713F * (r - luma) / 4;
        }
    }
    for (int pass = 0; pass < BlurPasses; ++pass) {
        Blur(look_);
    }
    for (std::size_t at = 0; at < look_.size(); at += Channels) {
        mainColour_[0] += look_[at + 1];
        mainColour_[1] += look_[at + 2];
    }
    for (double& colour : mainColour_) {
        colour /= LookSide * LookSide;
    }
}

double PictureLook::MainColourDistance(const PictureLook& a, const PictureLook& b) {
    return std::hypot(a.mainColour_[0] - b.mainColour_[0], a.mainColour_[1] - b.mainColour_[1]);
}

PictureLook PictureLook::Mirrored() const {
    PictureLook mirrored = *this;
    for (int y = 0; y < LookSide; ++y) {
        for (int x = 0; x < LookSide; ++x) {
            std::copy_n(&look_[Index(LookSide - 1 - x, y)], Channels, &mirrored.look_[Index(x, y)]);
        }
    }
    return mirrored;
}

PictureLook::Between PictureLook::Place(float coordinate) {
    // The stored points lie in the middle of each two by two pixels.
    constexpr auto last = static_cast<float>(LookSide - 1);
    const float at = std::clamp(coordinate * LookScale - 0.5F, 0.0F, last);
    const int before = std::min(static_cast<int>(at), LookSide - 2);
    return {before, at - static_cast<float>(before)};
}

std::array<float, 3> PictureLook::At(float x, float y) const {
    return At(Place(x), Place(y));
}

std::array<float, 3> PictureLook::At(Between x, Between y) const {
    const float fx = x.toNext;
    const float fy = y.toNext;
    const float* topLeft = &look_[Index(x.before, y.before)];
    const float* bottomLeft = &look_[Index(x.before, y.before + 1)];
    std::array<float, 3> value{};
    for (std::size_t c = 0; c < Channels; ++c) {
        const float top = topLeft[c] + fx * (topLeft[c + Channels] - topLeft[c]);
        const float bottom = bottomLeft[c] + fx * (bottomLeft[c + Channels] - bottomLeft[c]);
        value[c] = top + fy * (bottom - top);
    }
    return value;
}

double LookDistance(const PictureLook& a, const PictureLook& b) {
    // A child takes a photo and its mirror image for the same picture. The
    // one mirrored is the same whichever way round the pictures come, so
    // that the distance is too.
    // The mirror image is only looked at closely where it might be a
    // look-alike, which keeps different pictures almost as cheap as before.
    const bool aFirst = a.look_ <= b.look_;
    const PictureLook& first = aFirst ? a : b;
    const PictureLook& second = aFirst ? b : a;
    const Fit fit = Better(Distance(a, b, Nothing),
                           Distance(first, second.Mirrored(), DetailedBelow * DetailedBelow));
    const double distance = std::sqrt(fit.loose);
    // Only pictures that may be look-alikes are looked at in other sizes, and
    // not those that barely differ: a plain picture matches itself as well as
    // a closer view of itself, which says nothing.
    if (distance < LookAlikeBelow && distance >= CloserViewFrom &&
        CloserViewOf(a, b, std::sqrt(fit.held))) {
        return LookAlikeBelow;
    }
    // However alike their shapes, pictures of plainly other main colours are
    // told apart at once.
    return std::max(distance, MainColourWeight * PictureLook::MainColourDistance(a, b));
}

double LookDistance(const QImage& a, const QImage& b) {
    return LookDistance(PictureLook(a), PictureLook(b));
}

bool LookAlike(const PictureLook& a, const PictureLook& b) {
    return LookDistance(a, b) < LookAlikeBelow;
}

} // namespace tandolo
