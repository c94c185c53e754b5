// A photo smaller than a picture is used, and the parent is told that its
// picture will look blurred, in the window and on the command line alike.
#include "maker/window/MakerWindowFixture.h"
#include "support/PhotoFiles.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

const QString Note =
    QStringLiteral("„klein.png“ ist nur 64 × 48 Pixel groß; das Bild wird unscharf aussehen.");

class SmallPhotoNote : public test::MakerWindowFixture {
protected:
    void SetUp() override {
        MakerWindowFixture::SetUp();
        test::WriteFile(Path(QStringLiteral("klein.png")),
                        test::Encoded(test::Scene({64, 48}), "png"));
    }
};

TEST_F(SmallPhotoNote, TheWindowUsesThePhotoAndShowsTheNote) {
    const auto window = Open(WriteShipped([](int) { return QColor(Qt::gray); }));
    ASSERT_TRUE(AddAndWait(*window, {Path(QStringLiteral("klein.png"))}));
    EXPECT_EQ(window->ProblemsText(), Note);
    EXPECT_EQ(window->StatusText(), QStringLiteral("1 Foto umgewandelt – noch nicht gespeichert. "
                                                   "Hinweise stehen unten."));
}

TEST_F(SmallPhotoNote, TheCommandLineSavesThePictureAndPrintsTheNote) {
    QProcess process;
    process.start(
        QStringLiteral(TANDOLO_TEST_BILDER),
        {QStringLiteral("-o"), Path(QStringLiteral("Bilder")), Path(QStringLiteral("klein.png"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Bilder/Picturea.bmp"))));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()),
              QStringLiteral("tandolo-bilder: ") + Note + u'\n');
}

} // namespace
} // namespace tandolo
