#pragma once

#include <QImage>
#include <array>
#include <vector>

namespace tandolo {

// A picture as the look-alike measure sees it: the 80 x 80 pixels a field of
// the game shows (the top-left corner of a larger picture), as brightness and
// two colour differences at half the resolution, blurred so that fine detail
// such as eyes, sensor noise and compression do not count. A child tells the pictures of a
// board apart by their large shapes and colours, and so does the measure.
class PictureLook {
public:
    explicit PictureLook(const QImage& picture);

    // Brightness, blue and red difference at a point of the 80 x 80 field,
    // interpolated between the stored points and held at the edges.
    std::array<float, 3> At(float x, float y) const;

    // Where a coordinate of the field falls between the stored points: the
    // one before it and how far towards the next. Worked out once for a row
    // or column of points, which share it.
    struct Between {
        int before;
        float toNext;
    };
    static Between Place(float coordinate);
    std::array<float, 3> At(Between x, Between y) const;

    // The picture seen in a mirror, left and right swapped.
    PictureLook Mirrored() const;

    // How far apart the main colours of two pictures are: their mean blue
    // and red differences, on the scale of 0 to 255.
    static double MainColourDistance(const PictureLook& a, const PictureLook& b);

private:
    friend double LookDistance(const PictureLook& a, const PictureLook& b);

    // Three values a point, row by row.
    std::vector<float> look_;
    // The mean blue and red difference of the whole field.
    std::array<double, 2> mainColour_{};
};

// How different two pictures look at a glance. One picture is laid over the
// other where they match best overall, moved by up to a tenth of a field and
// cut closer by up to a sixth, and each block of 30 x 30 pixels may move three
// pixels more on its own, as near things do against far ones when the camera
// moves, or a head turns. The distance is the root mean square difference of
// brightness and colour (on the scale of 0 to 255) in the worse half of the
// blocks, with the second picture as it is or in a mirror, whichever is
// closer. So the same scene a moment later, with eyes closed, a hand or a
// few people moved, the same photo cut a little differently, saved again as
// a JPEG or mirrored comes out small, while another subject, or the same one
// elsewhere, makes half the picture differ. A pair that comes close but
// matches far better with one picture a view from much closer than the other
// is another picture (the threshold comes back). Pictures whose main colours
// differ plainly are at least that far apart, however alike their shapes.
// The same both ways.
double LookDistance(const PictureLook& a, const PictureLook& b);
double LookDistance(const QImage& a, const QImage& b);

// Two pictures closer than this count as the same picture for a child, and
// one of them is not put on the board. Chosen between the distances of
// look-alike and of different photos; docs/look-alikes.md has the
// measurements on both sides.
inline constexpr double LookAlikeBelow = 22.5;

bool LookAlike(const PictureLook& a, const PictureLook& b);

} // namespace tandolo
