#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QString>

namespace tandolo::test {

// How the child in a snapshot holds itself.
enum class Pose { Standing, ArmsUp, Sitting, Lying };

// A family snapshot as a phone would take it: a room with a wall, a floor,
// furniture and a window, a child in it, seen through a camera that may turn
// a little, come closer or expose brighter, with sensor grain. The same room
// and child numbers give the same room and child; everything else is chosen
// per shot, so two snapshots can be the same scene a second apart or the same
// child somewhere else.
struct Snapshot {
    int room = 1;               // wall and floor colours, furniture, window
    int child = 1;              // skin, hair and clothes, size
    QPointF childAt{0.5, 0.78}; // the child's feet, as fractions of the frame
    Pose pose = Pose::Standing; //
    QPointF camera{0.0, 0.0};   // the camera turned by fractions of the frame
    double zoom = 1.0;          // above 1: the camera came closer
    double exposure = 1.0;      // brightness factor of the whole shot
    int grain = 1;              // the sensor noise
    QSize size{400, 300};       //
};

QImage Photograph(const Snapshot& shot);

// A room with its child standing in it, each room's child somewhere else.
Snapshot ChildInRoom(int room);

// The same scene a moment later: the camera turned a little, a little more
// light, other grain.
Snapshot AMomentLater(Snapshot shot);

// The image as a JPEG file of the given quality (1 to 100).
QByteArray Jpeg(const QImage& image, int quality);

// Writes the snapshot as a JPEG file as a phone saves it.
void WriteSnapshot(const QString& path, const Snapshot& shot);

} // namespace tandolo::test
