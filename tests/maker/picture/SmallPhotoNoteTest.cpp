// A photo smaller than a picture is used, and the parent is told that its
// picture will look blurred, in the window and on the command line alike.
#include "maker/window/MakerWindow.h"
#include "maker/picture/PhotoConversion.h"
#include "picturefiles/PictureWriter.h"
#include "support/PhotoFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

const QString Note =
    QStringLiteral("„klein.png“ ist nur 64 × 48 Pixel groß; das Bild wird unscharf aussehen.");

class SmallPhotoNote : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        PreparePhotoDecoding();
        test::WriteFile(Path(QStringLiteral("klein.png")),
                        test::Encoded(test::Scene({64, 48}), "png"));
    }

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(SmallPhotoNote, TheWindowUsesThePhotoAndShowsTheNote) {
    const QString shipped = Path(QStringLiteral("mitgeliefert"));
    for (int place = 0; place < PlaceCount; ++place) {
        QImage picture(80, 80, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_EQ(WritePicture(picture, shipped, place), QString());
    }
    MakerWindow window(Path(QStringLiteral("eigene")), shipped, ConvertPhoto);
    window.AddPhotos({Path(QStringLiteral("klein.png"))});
    QElapsedTimer timer;
    timer.start();
    while (window.Converting() && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    ASSERT_FALSE(window.Converting());
    EXPECT_EQ(window.ProblemsText(), Note);
    EXPECT_EQ(window.StatusText(), QStringLiteral("1 Foto umgewandelt – noch nicht gespeichert. "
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
