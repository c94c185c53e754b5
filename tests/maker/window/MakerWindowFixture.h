#pragma once

#include "maker/picture/PhotoConversion.h"
#include "maker/places/PictureSources.h"
#include "maker/window/MakerWindow.h"
#include "picturefiles/PictureWriter.h"
#include "support/SolidPicture.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QTest>
#include <functional>
#include <memory>

namespace tandolo::test {

// A maker window on a temporary own-pictures folder, "Bilder/Tandolo" in the
// test's folder, which the window creates when it saves.
class MakerWindowFixture : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        PreparePhotoDecoding();
        own_ = Path(QStringLiteral("Bilder/Tandolo"));
    }

    // A shipped picture set in the test's folder: one colour a place.
    QString WriteShipped(const std::function<QColor(int place)>& colour) const {
        const QString shipped = Path(QStringLiteral("shipped"));
        for (int place = 0; place < PlaceCount; ++place) {
            EXPECT_EQ(WritePicture(Solid(colour(place)), shipped, place), QString()) << place;
        }
        return shipped;
    }

    std::unique_ptr<MakerWindow> Open(const QString& shipped,
                                      PhotoConverter convert = ConvertPhoto) const {
        auto window = std::make_unique<MakerWindow>(own_, shipped, std::move(convert));
        window->show();
        return window;
    }

    // Waits until the window has taken in every photo it converts.
    static bool WaitUntilConverted(const MakerWindow& window) {
        return QTest::qWaitFor([&window] { return !window.Converting(); }, 30000);
    }

    // Adds the photos and waits until the window has taken all of them in.
    static bool AddAndWait(MakerWindow& window, const QStringList& photos) {
        window.AddPhotos(photos);
        return WaitUntilConverted(window);
    }

    // Hidden ones too, so that no file is left behind half written; the
    // note of where the pictures came from has a test of its own.
    QStringList OwnFiles() const {
        QStringList files = QDir(own_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        files.removeAll(PictureSourcesFileName());
        return files;
    }

    QString own_;
};

} // namespace tandolo::test
