#pragma once

#include "maker/picture/PhotoConversion.h"
#include "maker/places/PictureSources.h"
#include "maker/window/MakerWindow.h"
#include "picturefiles/PictureWriter.h"
#include "support/SolidPicture.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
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
        // Not the machine's sound server: a test that records gives its own.
        window->SetMicrophone([] { return MicrophoneProblem::NoSoundServer; });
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

// Sends the drag of the files' URLs onto the window at that point, as a file
// manager's drag does: entering, moving, dropping. Gives what the window
// answered.
struct DragResult {
    bool entered = false;
    bool copying = false;      // not moving, which would have the photos deleted
    int marked = NoStartPlace; // the place marked while dragging over it
    bool dropped = false;      // and copied
};

inline DragResult DropOn(MakerWindow& window, QPoint at, const QList<QUrl>& urls,
                         Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    QMimeData data;
    data.setUrls(urls);
    DragResult result;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    result.entered = enter.isAccepted();
    result.copying = enter.dropAction() == Qt::CopyAction;
    if (!result.entered) {
        return result;
    }
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
    for (int place = 0; place < PlaceCount; ++place) {
        if (window.Tile(place)->DropTarget()) {
            result.marked = place;
        }
    }
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    result.dropped = drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    return result;
}

// Answers the next message box with the button of that text.
inline void AnswerMessageBox(const QString& button) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        for (QPushButton* candidate : box->findChildren<QPushButton*>()) {
            if (candidate->text() == button) {
                timer->stop();
                timer->deleteLater();
                candidate->click();
                return;
            }
        }
    });
    timer->start(10);
}

inline QPoint TileCentre(const MakerWindow& window, int place) {
    const PlaceTile* tile = window.Tile(place);
    return tile->mapTo(&window, tile->rect().center());
}

} // namespace tandolo::test
