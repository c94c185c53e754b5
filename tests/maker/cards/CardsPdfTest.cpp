// The PDF of cards as a printer sees it: rasterised at 150 dpi with
// pdftoppm, each card found at its place showing its motif inside its cut
// line, the backs lined up behind the cards once the sheet is turned over
// its long edge, the photo's image sharp enough; and a PDF that cannot be
// written leaves nothing half-written.
#include "maker/cards/CardsPdf.h"

#include "CardsFolder.h"
#include "maker/cards/CardSheet.h"
#include "support/FileSizeLimit.h"
#include "support/OrdinaryUser.h"
#include "support/PhotoFiles.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace tandolo {
namespace {

constexpr double Dpi = 150.0;

QRect InPixels(const QRectF& millimetres) {
    const double scale = Dpi / 25.4;
    return QRectF(millimetres.topLeft() * scale, millimetres.size() * scale).toAlignedRect();
}

QPoint InPixels(QPointF millimetres) {
    return (millimetres * (Dpi / 25.4)).toPoint();
}

bool IsWhite(QRgb colour) {
    return qRed(colour) > 245 && qGreen(colour) > 245 && qBlue(colour) > 245;
}

// What a program printed, and whether it ran.
QString Output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString()
                      << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

class CardsPdf : public test::TempFolderTest {
protected:
    // The pages as pdftoppm draws them.
    std::vector<QImage> Rasterised(const QString& pdf) const {
        Output(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(Dpi),
                                            QStringLiteral("-png"), pdf, Path("seite")});
        std::vector<QImage> pages;
        for (int page = 1;; ++page) {
            const QImage image(Path(QStringLiteral("seite-%1.png").arg(page)));
            if (image.isNull()) {
                return pages;
            }
            pages.push_back(image.convertToFormat(QImage::Format_RGB32));
        }
    }

    QStringList Files(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
};

// Among all the motifs, the card shows the one it should, and closely.
void ExpectShows(const test::CardsFolder& made, const QImage& seen, int place, const char* what) {
    const QImage shown = test::AsPicture(seen);
    const double own = test::MeanDifference(shown, test::ExpectedCardPicture(made, place));
    EXPECT_LT(own, 14.0) << what << " shows place " << place << " poorly";
    for (int other = 0; other < PlaceCount; ++other) {
        if (other != place) {
            EXPECT_LT(own, test::MeanDifference(shown, test::ExpectedCardPicture(made, other)))
                << what << " of place " << place << " looks more like place " << other;
        }
    }
}

TEST_F(CardsPdf, EachCardShowsItsMotifAtItsPlaceInsideItsCutLineWithTheBacksBehind) {
    const test::CardsFolder made(temp_.path());
    const QString pdf = Path("karten.pdf");
    std::vector<int> progress;
    const CardsOutcome outcome =
        WriteCardsPdf(pdf, ChooseCardSources(made.folder, made.shipped), QPageSize(QPageSize::A4),
                      [&progress](int done, int total) {
                          EXPECT_EQ(total, 27);
                          progress.push_back(done);
                      });
    ASSERT_EQ(outcome.problem, QString());
    EXPECT_EQ(outcome.pages, 6);
    ASSERT_EQ(outcome.fromPicture.size(), 1u);
    EXPECT_EQ(outcome.fromPicture[0].first, 2);
    EXPECT_EQ(outcome.fromPicture[0].second, QStringLiteral("„weg.png“ wurde nicht gefunden."));
    ASSERT_EQ(progress.size(), 27u);
    EXPECT_EQ(progress.back(), 27);

    const std::vector<QImage> pages = Rasterised(pdf);
    ASSERT_EQ(pages.size(), 6u);
    const CardSheet sheet = LayOutCards(QPageSize(QPageSize::A4));
    for (const QImage& page : pages) {
        // A4 at 150 dpi.
        // A4 at 150 dpi, give or take the rounding to whole points.
        EXPECT_NEAR(page.width(), 1240, 1);
        EXPECT_NEAR(page.height(), 1754, 1);
    }
    for (int card = 0; card < CardCount; ++card) {
        const QImage& page = pages[static_cast<std::size_t>(card / sheet.CardsPerPage())];
        const QRectF cut = sheet.cards[static_cast<std::size_t>(card % sheet.CardsPerPage())];
        const std::string what = "card " + std::to_string(card);
        // The picture's area, less the pixels its edges share with the margin.
        ExpectShows(made, page.copy(InPixels(PictureArea(cut)).adjusted(2, 2, -2, -2)),
                    PlaceOfCard(card), what.c_str());
        // The cut line at the middle of each edge, white margins either side.
        const QPointF centre = cut.center();
        for (const QPointF& outward :
             {QPointF(1, 0), QPointF(-1, 0), QPointF(0, 1), QPointF(0, -1)}) {
            const QPointF edge = centre + outward * (CardSide / 2);
            // The thin line lands on one pixel or two, either side of the edge.
            int darkest = 255;
            for (int step = -2; step <= 2; ++step) {
                darkest = std::min(darkest,
                                   qGray(page.pixel(InPixels(edge) + (outward * step).toPoint())));
            }
            EXPECT_LT(darkest, 200) << what << ": no cut line";
            EXPECT_TRUE(IsWhite(page.pixel(InPixels(edge - outward * (CardMargin / 2)))))
                << what << ": no margin inside the cut line";
            EXPECT_TRUE(IsWhite(page.pixel(InPixels(edge + outward * (CardGap / 4)))))
                << what << ": printed beyond its cut line";
        }
    }
    // The last card page has room left, and leaves it white.
    const QImage& last = pages[4];
    EXPECT_TRUE(IsWhite(last.pixel(InPixels(sheet.cards[CardCount % 12].center()))));
    EXPECT_TRUE(IsWhite(last.pixel(InPixels(sheet.cards.back().center()))));

    // The backs page turned over its long edge: a back behind every card,
    // past its cut line, and nothing between the cards.
    const QImage turned = pages[5].mirrored(true, false);
    for (const QRectF& cut : sheet.cards) {
        // The back's picture spans its bleed too.
        ExpectShows(
            made, turned.copy(InPixels(cut.adjusted(-BackBleed, -BackBleed, BackBleed, BackBleed))),
            0, "back");
        for (const QPointF& corner :
             {cut.topLeft(), cut.topRight(), cut.bottomLeft(), cut.bottomRight()}) {
            EXPECT_FALSE(IsWhite(turned.pixel(InPixels(corner))))
                << "a back leaves a card's corner white";
        }
        const QPointF gap = cut.center() + QPointF(CardSide / 2 + CardGap / 2, 0);
        if (gap.x() < sheet.cards.back().right()) {
            EXPECT_TRUE(IsWhite(turned.pixel(InPixels(gap)))) << "a back reaches the next";
        }
    }
}

TEST_F(CardsPdf, AnOwnPhotosImageHasThreeHundredDpiOnTheCardAndTheDocumentItsNames) {
    const test::CardsFolder made(temp_.path());
    const QString pdf = Path("karten.pdf");
    ASSERT_EQ(WriteCardsPdf(pdf, ChooseCardSources(made.folder, made.shipped),
                            QPageSize(QPageSize::Letter))
                  .problem,
              QString());
    // page num type width height ...: the first image on page 1 is card a's.
    const QStringList images =
        Output(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    ASSERT_GT(images.size(), 2);
    const QStringList first =
        images[2].split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GT(first.size(), 5) << images[2].toStdString();
    EXPECT_EQ(first[0], QStringLiteral("1"));
    EXPECT_GE(first[3].toInt(), 590);
    EXPECT_GE(first[4].toInt(), 590);
    EXPECT_GE(first[12].toInt(), 300) << "x-ppi";

    const QString info = Output(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title: +Tandolo – Karten"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator: +tandolo-bilder"))));
    EXPECT_TRUE(info.contains(QStringLiteral("(letter)")));
    const QString meta = Output(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), pdf});
    EXPECT_TRUE(meta.contains(QStringLiteral("<dc:creator><rdf:Seq><rdf:li>Tandolo<")))
        << meta.toStdString();
}

TEST_F(CardsPdf, APdfThatCannotBeWrittenLeavesNothingHalfWrittenAndAnOlderOneAsItWas) {
    const CardSources drawn =
        ChooseCardSources(QString(), QStringLiteral(TANDOLO_TEST_PICTURES_DIR));
    const auto readOnly = [](const QString& folder) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    };
    const struct {
        const char* name;
        std::function<void(const QString& folder)> arrange;
        std::function<std::shared_ptr<void>()> during;
        const char* why; // %1: the folder
    } cases[] = {
        {"read-only folder", readOnly, [] { return std::make_shared<test::AsOrdinaryUser>(); },
         "Für den Ordner „%1“ fehlt das Schreibrecht."},
        {"disk full", [](const QString&) {},
         [] { return std::make_shared<test::FileSizeLimit>(4000); },
         "Auf dem Datenträger ist kein Platz mehr."},
        {"no such folder", [](const QString& folder) { QDir(folder).removeRecursively(); },
         [] { return nullptr; }, "Den Ordner „%1“ gibt es nicht."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = MakeFolder(QString::fromLatin1(c.name));
        // Readable for the ordinary user, as a home folder is for its owner.
        ASSERT_EQ(::chmod(QFile::encodeName(temp_.path()).constData(), 0755), 0);
        const QString pdf = QDir(folder).filePath(QStringLiteral("karten.pdf"));
        test::WriteFile(pdf, "ältere Karten");
        c.arrange(folder);
        CardsOutcome outcome;
        {
            const std::shared_ptr<void> during = c.during();
            outcome = WriteCardsPdf(pdf, drawn, QPageSize(QPageSize::A4));
        }
        EXPECT_EQ(outcome.problem,
                  QStringLiteral("„%1“ wurde nicht gespeichert: %2")
                      .arg(pdf, QString::fromUtf8(c.why).replace(QStringLiteral("%1"), folder)));
        if (QFileInfo::exists(folder)) {
            EXPECT_EQ(Files(folder), QStringList{QStringLiteral("karten.pdf")});
            EXPECT_EQ(test::ReadFile(pdf), QByteArray("ältere Karten"));
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
}

} // namespace
} // namespace tandolo
