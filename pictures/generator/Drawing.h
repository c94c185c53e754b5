#pragma once

#include "picturefiles/Palette.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <initializer_list>

class QPainter;

namespace tandolo {

// Motifs are drawn on an 80 x 80 tile in palette colours only and without
// antialiasing, so that the 16-colour file keeps every pixel as drawn.
inline constexpr int TileSize = 80;

QImage NewTile(Colour ground);

QColor QColorOf(Colour colour);

// Fills the shape in the colour with the black outline that all motifs share.
void DrawOutlined(QPainter& painter, const QPainterPath& shape, Colour fill, qreal outline = 2.0);

// Fills the shape without an outline, for spots, eyes and highlights.
void DrawPlain(QPainter& painter, const QPainterPath& shape, Colour fill);

// A thick line with its own outline, for stems, legs and handles.
void DrawStroke(QPainter& painter, const QPainterPath& path, qreal width, Colour colour);

// A thin black line, for whiskers, mouths and details.
void DrawLine(QPainter& painter, const QPainterPath& path, qreal width = 2.0,
              Colour colour = Colour::Black);

QPainterPath Circle(QPointF centre, qreal radius);
QPainterPath Ellipse(QPointF centre, qreal radiusX, qreal radiusY);
QPainterPath Polygon(std::initializer_list<QPointF> points);
QPainterPath Rect(qreal left, qreal top, qreal width, qreal height, qreal corner = 0.0);
QPainterPath Unite(std::initializer_list<QPainterPath> shapes);

// An ellipse turned by the angle in degrees, for leaves and wings.
QPainterPath TiltedEllipse(QPointF centre, qreal radiusX, qreal radiusY, qreal degrees);

// A muzzle's mouth: a line down from the nose, then a smile curving up to
// either side of its end.
QPainterPath AnimalMouth(QPointF nose, qreal drop);

// A round eye: white with a black pupil, looking slightly to the side.
void DrawEye(QPainter& painter, QPointF centre, qreal radius, qreal lookX = 0.0);

} // namespace tandolo
