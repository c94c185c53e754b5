// The maker's sentences: counts in singular and plural, places by the names
// the window shows.
#include "maker/wording/Messages.h"

#include "support/PhotoFiles.h"

#include <gtest/gtest.h>

namespace tandolo {
namespace {

TEST(Messages, CountPhotosInSingularAndPlural) {
    const struct {
        int failed;
        int total;
        const char* text;
    } cases[] = {
        {1, 1, "Das Foto wurde nicht gespeichert."},
        {1, 3, "1 von 3 Fotos wurde nicht gespeichert."},
        {2, 3, "2 von 3 Fotos wurden nicht gespeichert."},
        {2, 2, "Keines der 2 Fotos wurde gespeichert."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotSavedText(c.failed, c.total), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(PhotoCount(0), QStringLiteral("0 Fotos"));
    EXPECT_EQ(PhotoCount(1), QStringLiteral("1 Foto"));
    EXPECT_EQ(PhotoCount(2), QStringLiteral("2 Fotos"));
}

TEST(Messages, NameTheBackAsTheWindowDoes) {
    EXPECT_EQ(PlaceCaption(0), QStringLiteral("Rückseite"));
    EXPECT_EQ(PlaceCaption(1), QStringLiteral("a"));
    EXPECT_EQ(PlaceCaption(26), QStringLiteral("z"));
    EXPECT_EQ(LooksLikeText(QStringLiteral("Urlaub/b.jpg"), 3),
              QStringLiteral("„b.jpg“ sieht aus wie das Bild auf Platz c."));
    EXPECT_EQ(LooksLikeText(QStringLiteral("b.jpg"), 0),
              QStringLiteral("„b.jpg“ sieht aus wie die Rückseite."));
    EXPECT_TRUE(PlacesLookAlikeText(5, 0).startsWith(
        QStringLiteral("Die Rückseite und Platz e sehen sich zum Verwechseln ähnlich.")))
        << PlacesLookAlikeText(5, 0).toStdString();
    EXPECT_TRUE(PlacesLookAlikeText(2, 3).startsWith(QStringLiteral("Platz b und Platz c ")));
}

} // namespace
} // namespace tandolo
