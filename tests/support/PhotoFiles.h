#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <gtest/gtest.h>
#include <ostream>

namespace tandolo::test {

// A scene whose largest centred square holds four quadrants in colours of
// their own and whose rest is magenta, so a crop off the centre, a turn or a
// mirror shows in the pixels of the picture made from it.
QImage Scene(QSize size);

// The colour a picture made from a scene should have at (x, y).
QRgb SceneColour(int x, int y);
// The same when the scene was turned clockwise by quarter turns.
QRgb TurnedSceneColour(int x, int y, int quarterTurns);

// Points of an 80 x 80 picture where a wrong crop, turn or scale shows: the
// middle of each quadrant and its pixels at the picture's edges.
const std::vector<QPoint>& ScenePoints();

// The largest difference of the red, green and blue values.
int ColourDistance(QRgb a, QRgb b);

// Whether the picture shows the scene turned clockwise by quarter turns, or
// only the colour, at the scene's points; a failure names a point.
::testing::AssertionResult ShowsScene(const QImage& picture, int quarterTurns = 0,
                                      int tolerance = 4);
::testing::AssertionResult ShowsOnly(const QImage& picture, QRgb colour, int tolerance = 4);

// The image as a file of the format ("png", "jpeg", ...), via Qt's writers.
QByteArray Encoded(const QImage& image, const char* format);

// The JPEG with an EXIF block whose orientation tag has the value (1 to 8).
QByteArray WithExifOrientation(const QByteArray& jpeg, int orientation);

// The file with other width and height in its header, checksum and all.
QByteArray WithPngSize(QByteArray png, quint32 width, quint32 height);
QByteArray WithJpegSize(QByteArray jpeg, quint16 width, quint16 height);

void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Checks the file as the game does and reads it with the game's reader.
// Fails the test unless it is an uncompressed 24-bit 80 x 80 bitmap.
QImage ReadWrittenPicture(const QString& path);

} // namespace tandolo::test

// Readable failures for Qt strings.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
