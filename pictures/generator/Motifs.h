#pragma once

#include <vector>

class QPainter;

namespace tandolo {

struct Motif {
    const char* name;
    void (*draw)(QPainter& painter);
};

// The 26 motifs in file order: motif 1 is Picturea.bmp, motif 26 Picturez.bmp.
// The first fourteen all have different main colours, so a small game
// that uses only the first motifs gets the easiest pairs to tell apart.
const std::vector<Motif>& Motifs();

// Fruit and plants.
void DrawApple(QPainter& painter);
void DrawTree(QPainter& painter);
void DrawGrapes(QPainter& painter);
void DrawCarrot(QPainter& painter);

// Sky and shapes.
void DrawSun(QPainter& painter);
void DrawStar(QPainter& painter);
void DrawHeart(QPainter& painter);

// Things around the house and on the road.
void DrawCar(QPainter& painter);
void DrawHouse(QPainter& painter);
void DrawKey(QPainter& painter);
void DrawTrain(QPainter& painter);
void DrawUmbrella(QPainter& painter);
void DrawCup(QPainter& painter);

// Four-legged animals.
void DrawPig(QPainter& painter);
void DrawElephant(QPainter& painter);
void DrawDog(QPainter& painter);
void DrawGiraffe(QPainter& painter);
void DrawCat(QPainter& painter);
void DrawSheep(QPainter& painter);

// Small animals.
void DrawFish(QPainter& painter);
void DrawBird(QPainter& painter);
void DrawFrog(QPainter& painter);
void DrawTurtle(QPainter& painter);
void DrawButterfly(QPainter& painter);
void DrawSnail(QPainter& painter);
void DrawCaterpillar(QPainter& painter);

} // namespace tandolo
