// The cards on the paper: as many whole cards as fit inside the printers'
// margins, none touching another, and each back where the sheet turned over
// its long edge puts it behind its card.
#include "maker/cards/CardSheet.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

struct PaperCase {
    const char* name;
    QPageSize::PageSizeId paper;
    int perPage;
    int cardPages;
};

class CardSheetOnPaper : public ::testing::TestWithParam<PaperCase> {};

TEST_P(CardSheetOnPaper, HoldsWholeSeparateCardsInsideTheMarginsWithEachBackBehindItsCard) {
    const PaperCase& c = GetParam();
    const CardSheet sheet = LayOutCards(QPageSize(c.paper));
    EXPECT_EQ(sheet.page, QPageSize(c.paper).size(QPageSize::Millimeter));
    EXPECT_EQ(sheet.CardsPerPage(), c.perPage);
    EXPECT_EQ(sheet.CardPages(CardCount), c.cardPages);
    ASSERT_EQ(sheet.backs.size(), sheet.cards.size());
    const QRectF printable(PaperMargin, PaperMargin, sheet.page.width() - 2 * PaperMargin,
                           sheet.page.height() - 2 * PaperMargin);
    for (std::size_t i = 0; i < sheet.cards.size(); ++i) {
        const QRectF& card = sheet.cards[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(card.width(), CardSide);
        EXPECT_DOUBLE_EQ(card.height(), CardSide);
        EXPECT_TRUE(printable.contains(card));
        // Each card cut on its own lines, with the back's bleed between.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_FALSE(card.adjusted(-BackBleed, -BackBleed, BackBleed, BackBleed)
                             .intersects(sheet.cards[j].adjusted(-BackBleed, -BackBleed, BackBleed,
                                                                 BackBleed)));
        }
        // Turned over its long, upright edge, a point x from the left lies
        // x from the right; the height stays.
        const QRectF& back = sheet.backs[i];
        EXPECT_DOUBLE_EQ(back.left(), sheet.page.width() - card.right());
        EXPECT_DOUBLE_EQ(back.top(), card.top());
        EXPECT_EQ(back.size(), card.size());
    }
    // Centred: as much paper to the left as to the right, above as below.
    const QRectF& first = sheet.cards.front();
    const QRectF& last = sheet.cards.back();
    EXPECT_NEAR(first.left(), sheet.page.width() - last.right(), 1e-9);
    EXPECT_NEAR(first.top(), sheet.page.height() - last.bottom(), 1e-9);
    // The picture keeps its margin inside the cut line.
    EXPECT_EQ(PictureArea(first), first.adjusted(CardMargin, CardMargin, -CardMargin, -CardMargin));
}

INSTANTIATE_TEST_SUITE_P(Papers, CardSheetOnPaper,
                         ::testing::Values(PaperCase{"A4", QPageSize::A4, 12, 5},
                                           PaperCase{"Letter", QPageSize::Letter, 12, 5},
                                           PaperCase{"A3", QPageSize::A3, 24, 3},
                                           PaperCase{"A6", QPageSize::A6, 2, 26}),
                         [](const auto& paper) { return std::string(paper.param.name); });

TEST(CardSheet, PaperTooSmallForACardHoldsNone) {
    const CardSheet sheet = LayOutCards(QPageSize(QPageSize::A8));
    EXPECT_EQ(sheet.CardsPerPage(), 0);
    EXPECT_EQ(sheet.CardPages(CardCount), 0);
}

TEST(CardSheet, PairsFollowEachOtherThroughTheMotifs) {
    EXPECT_EQ(PlaceOfCard(0), 1);
    EXPECT_EQ(PlaceOfCard(1), 1);
    EXPECT_EQ(PlaceOfCard(2), 2);
    EXPECT_EQ(PlaceOfCard(CardCount - 1), 26);
}

TEST(CardSheet, LetterWhereTheLocalePrintsOnIt) {
    const struct {
        const char* locale;
        QPageSize::PageSizeId paper;
    } cases[] = {
        {"de_DE", QPageSize::A4},     {"en_GB", QPageSize::A4},     {"C", QPageSize::A4},
        {"en_US", QPageSize::Letter}, {"fr_CA", QPageSize::Letter}, {"es_MX", QPageSize::Letter},
        {"en_PH", QPageSize::Letter}, {"es_ES", QPageSize::A4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaperOf(QLocale(QString::fromLatin1(c.locale))).id(), c.paper) << c.locale;
    }
}

TEST(CardSheet, DesktopPaperFollowsTheCLibrarysOrderOfVariables) {
    const struct {
        const char* all;
        const char* paper;
        const char* lang;
        QPageSize::PageSizeId expected;
    } cases[] = {
        {"", "en_US.UTF-8", "de_DE.UTF-8", QPageSize::Letter},
        {"de_DE.UTF-8", "en_US.UTF-8", "en_US.UTF-8", QPageSize::A4},
        {"", "", "en_CA.UTF-8@euro", QPageSize::Letter},
        {"", "", "de_AT.UTF-8", QPageSize::A4},
    };
    const QByteArray saved[] = {qgetenv("LC_ALL"), qgetenv("LC_PAPER"), qgetenv("LANG")};
    for (const auto& c : cases) {
        qputenv("LC_ALL", c.all);
        qputenv("LC_PAPER", c.paper);
        qputenv("LANG", c.lang);
        EXPECT_EQ(DesktopPaper().id(), c.expected) << c.all << " " << c.paper << " " << c.lang;
    }
    qputenv("LC_ALL", saved[0]);
    qputenv("LC_PAPER", saved[1]);
    qputenv("LANG", saved[2]);
}

} // namespace
} // namespace tandolo
