#include "maker/cards/CardSheet.h"

#include "picturefiles/PicturePlaces.h"

#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

// How many cards fit side by side in that length, with the margins.
int CardsAlong(double length) {
    const double room = length - 2 * PaperMargin;
    return std::max(0, static_cast<int>(std::floor((room + CardGap) / (CardSide + CardGap))));
}

// Where the first of `count` cards starts so that the row is centred.
double FirstCardAt(double length, int count) {
    return (length - (count * CardSide + (count - 1) * CardGap)) / 2;
}

} // namespace

int PlaceOfCard(int card) {
    return FirstMotifPlace + card / 2;
}

int CardSheet::CardPages(int cardCount) const {
    const int perPage = CardsPerPage();
    return perPage == 0 ? 0 : (cardCount + perPage - 1) / perPage;
}

CardSheet LayOutCards(const QPageSize& paper) {
    CardSheet sheet{paper, paper.size(QPageSize::Millimeter), {}, {}};
    const int columns = CardsAlong(sheet.page.width());
    const int rows = CardsAlong(sheet.page.height());
    const double left = FirstCardAt(sheet.page.width(), columns);
    const double top = FirstCardAt(sheet.page.height(), rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QRectF card(left + column * (CardSide + CardGap),
                              top + row * (CardSide + CardGap), CardSide, CardSide);
            sheet.cards.push_back(card);
            // Turned over the long edge, left and right change places; top
            // and bottom stay.
            sheet.backs.emplace_back(sheet.page.width() - card.right(), card.top(), CardSide,
                                     CardSide);
        }
    }
    return sheet;
}

QRectF PictureArea(const QRectF& card) {
    return card.adjusted(CardMargin, CardMargin, -CardMargin, -CardMargin);
}

QPageSize PaperOf(const QLocale& locale) {
    // The countries whose C library locales print on Letter.
    static constexpr QLocale::Territory letter[] = {
        QLocale::UnitedStates, QLocale::Canada,
        QLocale::Mexico,       QLocale::Chile,
        QLocale::Colombia,     QLocale::CostaRica,
        QLocale::Guatemala,    QLocale::Nicaragua,
        QLocale::Panama,       QLocale::PuertoRico,
        QLocale::ElSalvador,   QLocale::Venezuela,
        QLocale::Philippines,  QLocale::DominicanRepublic,
    };
    const bool usesLetter =
        std::find(std::begin(letter), std::end(letter), locale.territory()) != std::end(letter);
    return QPageSize(usesLetter ? QPageSize::Letter : QPageSize::A4);
}

QPageSize DesktopPaper() {
    for (const char* variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            // "de_DE.UTF-8@euro": Qt reads the language and territory.
            return PaperOf(QLocale(name.section(u'.', 0, 0).section(u'@', 0, 0)));
        }
    }
    return PaperOf(QLocale::system());
}

} // namespace tandolo
