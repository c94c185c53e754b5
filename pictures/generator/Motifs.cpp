/*
 * Holds the motif table: a name and a draw function per motif, in a static vector built on the
 * first call and returned by reference. A motif's position in this list, not its name, is what
 * PictureDrawing maps a place number to, so reordering the entries changes which picture each
 * place gets.
 */
#include "pictures/generator/Motifs.h"

namespace tandolo {

const std::vector<Motif>& Motifs() {
    static const std::vector<Motif> list{
        {"apple", DrawApple},       {"car", DrawCar},
        {"sun", DrawSun},           {"tree", DrawTree},
        {"fish", DrawFish},         {"pig", DrawPig},
        {"elephant", DrawElephant}, {"grapes", DrawGrapes},
        {"bird", DrawBird},         {"dog", DrawDog},
        {"house", DrawHouse},       {"frog", DrawFrog},
        {"key", DrawKey},           {"giraffe", DrawGiraffe},
        {"train", DrawTrain},       {"umbrella", DrawUmbrella},
        {"star", DrawStar},         {"turtle", DrawTurtle},
        {"carrot", DrawCarrot},     {"heart", DrawHeart},
        {"cat", DrawCat},           {"butterfly", DrawButterfly},
        {"cup", DrawCup},           {"snail", DrawSnail},
        {"sheep", DrawSheep},       {"caterpillar", DrawCaterpillar},
    };
    return list;
}

} // namespace tandolo
