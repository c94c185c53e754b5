#include "Motifs.h"

namespace tandolo::pictures {

const std::vector<Motif>& motifs() {
    static const std::vector<Motif> list{
        {"apple", drawApple},       {"car", drawCar},
        {"sun", drawSun},           {"tree", drawTree},
        {"fish", drawFish},         {"pig", drawPig},
        {"elephant", drawElephant}, {"grapes", drawGrapes},
        {"bird", drawBird},         {"dog", drawDog},
        {"house", drawHouse},       {"frog", drawFrog},
        {"key", drawKey},           {"giraffe", drawGiraffe},
        {"train", drawTrain},       {"umbrella", drawUmbrella},
        {"star", drawStar},         {"turtle", drawTurtle},
        {"carrot", drawCarrot},     {"heart", drawHeart},
        {"cat", drawCat},           {"butterfly", drawButterfly},
        {"cup", drawCup},           {"snail", drawSnail},
        {"sheep", drawSheep},       {"caterpillar", drawCaterpillar},
    };
    return list;
}

} // namespace tandolo::pictures
