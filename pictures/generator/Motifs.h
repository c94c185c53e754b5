#pragma once

#include <vector>

class QPainter;

namespace tandolo::pictures {

struct Motif {
    const char* name;
    void (*draw)(QPainter& painter);
};

// The 26 motifs in file order: motif 1 is Picturea.bmp, motif 26 Picturez.bmp.
// The first fourteen all have different main colours, so a small game
// that uses only the first motifs gets the easiest pairs to tell apart.
const std::vector<Motif>& motifs();

// Fruit and plants.
void drawApple(QPainter& painter);
void drawTree(QPainter& painter);
void drawGrapes(QPainter& painter);
void drawCarrot(QPainter& painter);

// Sky and shapes.
void drawSun(QPainter& painter);
void drawStar(QPainter& painter);
void drawHeart(QPainter& painter);

// Things around the house and on the road.
void drawCar(QPainter& painter);
void drawHouse(QPainter& painter);
void drawKey(QPainter& painter);
void drawTrain(QPainter& painter);
void drawUmbrella(QPainter& painter);
void drawCup(QPainter& painter);

// Four-legged animals.
void drawPig(QPainter& painter);
void drawElephant(QPainter& painter);
void drawDog(QPainter& painter);
void drawGiraffe(QPainter& painter);
void drawCat(QPainter& painter);
void drawSheep(QPainter& painter);

// Small animals.
void drawFish(QPainter& painter);
void drawBird(QPainter& painter);
void drawFrog(QPainter& painter);
void drawTurtle(QPainter& painter);
void drawButterfly(QPainter& painter);
void drawSnail(QPainter& painter);
void drawCaterpillar(QPainter& painter);

} // namespace tandolo::pictures
