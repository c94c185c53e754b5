#pragma once

#include <QLocale>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <vector>

namespace tandolo {

// Lengths on paper, in millimetres.
inline constexpr double CardSide = 50.0;
// White between a card's edge and its picture, so that a cut a little off
// the line leaves the picture whole.
inline constexpr double CardMargin = 2.5;
// Between two cards, so that each is cut on its own lines.
inline constexpr double CardGap = 8.0;
// At the paper's edges, where printers leave the paper white.
inline constexpr double PaperMargin = 12.0;
// How far a back reaches past its card's cut line, so that a reverse printed
// a little askew still covers the card to its edge.
inline constexpr double BackBleed = 2.0;
// The cut line's width.
inline constexpr double CutLineWidth = 0.3;

// The 26 motifs, each as a pair of cards; card i shows the motif of place
// FirstMotifPlace + i / 2.
inline constexpr int CardCount = 52;
int PlaceOfCard(int card);

// Where the cards lie on one page of that paper, upright. A card page holds
// its cards in rows, centred on the paper; a backs page holds a back behind
// each of them, where printing it on the reverse of a card page, the sheet
// turned over its long edge, puts it.
struct CardSheet {
    QPageSize paper;
    QSizeF page;               // the paper's size in millimetres, upright
    std::vector<QRectF> cards; // each card's cut square, reading order
    std::vector<QRectF> backs; // the back behind cards[i], without the bleed

    int CardsPerPage() const { return static_cast<int>(cards.size()); }
    // The pages the cards take, without the backs page.
    int CardPages(int cardCount) const;
};

CardSheet LayOutCards(const QPageSize& paper);

// The part of a card its picture takes.
QRectF PictureArea(const QRectF& card);

// The paper the desktop's locale prints on: US Letter in the Americas'
// Letter countries and the Philippines, A4 everywhere else.
QPageSize PaperOf(const QLocale& locale);

// The paper of the locale the environment names for it, as the C library
// chooses: LC_ALL, then LC_PAPER, then LANG.
QPageSize DesktopPaper();

} // namespace tandolo
