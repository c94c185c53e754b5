#include "support/RealisticPhotos.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace tandolo::test {

namespace {

// Scenes are drawn in the units of an 800 x 600 frame and scaled to the
// shot's size, so a scene looks the same at every size.
constexpr double FrameWidth = 800;
constexpr double FrameHeight = 600;

class Dice {
public:
    explicit Dice(int seed) : engine_(static_cast<std::uint32_t>(seed) * 7919U + 17U) {}
    double Between(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(engine_);
    }
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    }
    QColor Colour(double saturationLow, double saturationHigh, double valueLow, double valueHigh) {
        return QColor::fromHsvF(static_cast<float>(Between(0.0, 1.0)),
                                static_cast<float>(Between(saturationLow, saturationHigh)),
                                static_cast<float>(Between(valueLow, valueHigh)));
    }

private:
    std::mt19937 engine_;
};

// The room reaches beyond the frame, so a turned camera still sees a room.
void DrawRoom(QPainter& painter, int room) {
    Dice dice(room);
    const QRectF world(-0.4 * FrameWidth, -0.4 * FrameHeight, 1.8 * FrameWidth, 1.8 * FrameHeight);
    const double horizon = dice.Between(0.55, 0.7) * FrameHeight;

    const QColor wall = dice.Colour(0.1, 0.5, 0.55, 0.9);
    QLinearGradient wallLight(0, world.top(), 0, horizon);
    wallLight.setColorAt(0, wall.lighter(115));
    wallLight.setColorAt(1, wall.darker(115));
    painter.fillRect(QRectF(world.left(), world.top(), world.width(), horizon - world.top()),
                     wallLight);

    const QColor floor = dice.Colour(0.2, 0.7, 0.25, 0.65);
    painter.fillRect(QRectF(world.left(), horizon, world.width(), world.bottom() - horizon), floor);
    // Planks or carpet stripes.
    const double plank = dice.Between(40.0, 90.0);
    for (double x = world.left(); x < world.right(); x += plank) {
        painter.fillRect(QRectF(x, horizon, plank * 0.08, world.bottom() - horizon),
                         floor.darker(dice.Between(120, 150)));
    }

    // A window with daylight, then the furniture in front of the wall.
    const QRectF window(dice.Between(0.0, 0.7) * FrameWidth, dice.Between(0.08, 0.2) * FrameHeight,
                        dice.Between(0.15, 0.3) * FrameWidth,
                        dice.Between(0.25, 0.35) * FrameHeight);
    painter.fillRect(window.adjusted(-8, -8, 8, 8), QColor(250, 250, 245));
    painter.fillRect(window, QColor::fromHsvF(0.58F, 0.35F, 0.97F));
    painter.fillRect(QRectF(window.center().x() - 4, window.top(), 8, window.height()),
                     QColor(250, 250, 245));
    const int pieces = dice.Between(3, 5);
    for (int i = 0; i < pieces; ++i) {
        const double width = dice.Between(0.12, 0.35) * FrameWidth;
        const double height = dice.Between(0.15, 0.45) * FrameHeight;
        const double left = dice.Between(-0.3, 1.1) * FrameWidth;
        const QRectF piece(left, horizon + dice.Between(0.0, 0.06) * FrameHeight - height, width,
                           height);
        const QColor colour = dice.Colour(0.15, 0.8, 0.2, 0.85);
        switch (dice.Between(0, 2)) {
        case 0: // a cupboard with doors
            painter.fillRect(piece, colour);
            painter.fillRect(
                QRectF(piece.center().x() - 2, piece.top() + 6, 4, piece.height() - 12),
                colour.darker(160));
            break;
        case 1: // a sofa
            painter.setBrush(colour);
            painter.setPen(Qt::NoPen);
            painter.drawRoundedRect(piece.adjusted(0, piece.height() * 0.4, 0, 0), 18, 18);
            painter.setBrush(colour.darker(125));
            painter.drawRoundedRect(piece.adjusted(0, 0, 0, -piece.height() * 0.4), 18, 18);
            break;
        default: // a plant in a pot
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromHsvF(static_cast<float>(dice.Between(0.22, 0.4)), 0.7F,
                                              static_cast<float>(dice.Between(0.3, 0.6))));
            painter.drawEllipse(piece.adjusted(0, 0, 0, -piece.height() * 0.3));
            painter.setBrush(colour);
            painter.drawRect(QRectF(piece.center().x() - width * 0.15,
                                    piece.bottom() - piece.height() * 0.35, width * 0.3,
                                    piece.height() * 0.35));
        }
    }
}

// The child, about half the frame high, feet at the origin.
void DrawChild(QPainter& painter, int child, Pose pose) {
    Dice dice(child + 1000);
    const QColor skin = QColor::fromHsvF(static_cast<float>(dice.Between(0.04, 0.09)),
                                         static_cast<float>(dice.Between(0.25, 0.55)),
                                         static_cast<float>(dice.Between(0.45, 0.95)));
    const QColor hair = dice.Colour(0.3, 0.8, 0.1, 0.7);
    const QColor shirt = dice.Colour(0.5, 1.0, 0.5, 1.0);
    const QColor trousers = dice.Colour(0.3, 0.9, 0.2, 0.6);
    const double size = dice.Between(0.85, 1.1);

    painter.save();
    painter.scale(size, size);
    if (pose == Pose::Lying) {
        // On the floor, head to the left, about where the feet would be.
        painter.translate(186, -50);
        painter.rotate(-90);
    }
    painter.setPen(Qt::NoPen);
    const bool sitting = pose == Pose::Sitting;
    const double hip = sitting ? -70 : -150;
    // Legs.
    painter.setBrush(trousers);
    if (sitting) {
        painter.drawRoundedRect(QRectF(-40, hip - 10, 120, 42), 16, 16);
    } else {
        painter.drawRoundedRect(QRectF(-38, hip, 32, 150), 14, 14);
        painter.drawRoundedRect(QRectF(6, hip, 32, 150), 14, 14);
    }
    // Body and arms.
    const double shoulder = hip - 120;
    painter.setBrush(shirt);
    painter.drawRoundedRect(QRectF(-50, shoulder, 100, 130), 24, 24);
    painter.save();
    for (const int side : {-1, 1}) {
        painter.save();
        painter.translate(side * 44, shoulder + 16);
        painter.rotate(-side * (pose == Pose::ArmsUp ? 150 : 12));
        painter.drawRoundedRect(QRectF(-13, 0, 26, 110), 12, 12);
        painter.setBrush(skin);
        painter.drawEllipse(QPointF(0, 112), 15, 15);
        painter.setBrush(shirt);
        painter.restore();
    }
    painter.restore();
    // Head with hair.
    painter.setBrush(skin);
    painter.drawEllipse(QPointF(0, shoulder - 50), 46, 52);
    painter.setBrush(hair);
    painter.drawChord(QRectF(-50, shoulder - 108, 100, 90), 0, 180 * 16);
    painter.restore();
}

} // namespace

QImage Photograph(const Snapshot& shot) {
    QImage image(shot.size, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(shot.size.width() / FrameWidth, shot.size.height() / FrameHeight);
        // The camera: closer about the middle of the frame, turned by a shift.
        painter.translate(FrameWidth / 2, FrameHeight / 2);
        painter.scale(shot.zoom, shot.zoom);
        painter.translate(-FrameWidth / 2 - shot.camera.x() * FrameWidth,
                          -FrameHeight / 2 - shot.camera.y() * FrameHeight);
        DrawRoom(painter, shot.room);
        painter.translate(shot.childAt.x() * FrameWidth, shot.childAt.y() * FrameHeight);
        DrawChild(painter, shot.child, shot.pose);
    }
    {
        // The lens darkens the corners; it goes with the camera, not the room.
        QPainter painter(&image);
        QRadialGradient vignette(QPointF(shot.size.width() / 2.0, shot.size.height() / 2.0),
                                 0.75 * std::max(shot.size.width(), shot.size.height()));
        vignette.setColorAt(0.5, QColor(0, 0, 0, 0));
        vignette.setColorAt(1.0, QColor(0, 0, 0, 90));
        painter.fillRect(image.rect(), vignette);
    }
    // Exposure and grain, pixel by pixel. The grain needs no better
    // randomness than a linear congruential sequence.
    std::uint32_t noise = static_cast<std::uint32_t>(shot.grain) * 2654435761U + 1U;
    const auto grain = [&noise] {
        noise = noise * 1664525U + 1013904223U;
        return static_cast<int>((noise >> 24U) % 13U) - 6;
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto expose = [&](int value) {
                return std::clamp(static_cast<int>(value * shot.exposure) + grain(), 0, 255);
            };
            line[x] = qRgb(expose(qRed(line[x])), expose(qGreen(line[x])), expose(qBlue(line[x])));
        }
    }
    return image;
}

Snapshot ChildInRoom(int room) {
    Snapshot shot;
    shot.room = room;
    shot.child = room;
    shot.childAt = {0.35 + 0.05 * (room % 7), 0.8};
    return shot;
}

Snapshot AMomentLater(Snapshot shot) {
    shot.camera += QPointF(0.025, 0.012);
    shot.exposure *= 1.05;
    shot.grain += 1;
    return shot;
}

QByteArray Jpeg(const QImage& image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

void WriteSnapshot(const QString& path, const Snapshot& shot) {
    const QByteArray bytes = Jpeg(Photograph(shot), 90);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace tandolo::test
