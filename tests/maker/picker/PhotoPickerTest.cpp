// The picker shows a folder's photos by sight: upright thumbnails, HEIC too,
// read off the window's thread as they are shown, several chosen at once,
// and the folder remembered for the next time.
#include "maker/picker/PhotoPicker.h"

#include "maker/picker/PhotoFolderSetting.h"
#include "support/HeifFiles.h"
#include "support/PhotoFiles.h"
#include "support/TempFolder.h"

#include <QListView>
#include <QMutex>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace tandolo {
namespace {

using test::Scene;

// Each test has a home of its own: its pictures folder and the maker's
// settings live there.
class PhotoPickerTest : public test::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        home_ = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(temp_.path()));
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Path("einstellungen"));
    }

    void TearDown() override { qputenv("HOME", home_); }

    QString Photo(const QString& folder, const QString& name, const QByteArray& bytes) const {
        const QString path = QDir(folder).filePath(name);
        test::WriteFile(path, bytes);
        return path;
    }

    // A picker shown, its model's thumbnails read by `read`.
    std::unique_ptr<PhotoPicker> Shown(ThumbnailReader read = ReadThumbnail) {
        auto picker = std::make_unique<PhotoPicker>(nullptr, std::move(read));
        picker->resize(800, 600);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        return picker;
    }

    static bool AllRead(const PhotoThumbnails& thumbnails) {
        for (int row = 0; row < thumbnails.rowCount(); ++row) {
            if (!thumbnails.IsFolder(row) && !thumbnails.HasThumbnail(row)) {
                return false;
            }
        }
        return true;
    }

    static QImage ThumbnailOf(const PhotoThumbnails& thumbnails, int row) {
        return thumbnails.data(thumbnails.index(row), Qt::DecorationRole)
            .value<QPixmap>()
            .toImage();
    }

    QByteArray home_;
};

// The centres of the scene's quadrants in the thumbnail, whose centred square
// holds the scene's square.
::testing::AssertionResult ShowsSceneUpright(const QImage& thumbnail, int quarterTurns) {
    if (thumbnail.isNull()) {
        return ::testing::AssertionFailure() << "no thumbnail";
    }
    const int side = std::min(thumbnail.width(), thumbnail.height());
    const QImage square =
        thumbnail.copy((thumbnail.width() - side) / 2, (thumbnail.height() - side) / 2, side, side)
            .scaled(80, 80, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (const int y : {20, 59}) {
        for (const int x : {20, 59}) {
            const QRgb wanted = test::TurnedSceneColour(x, y, quarterTurns);
            if (test::ColourDistance(square.pixel(x, y), wanted) > 40) {
                return ::testing::AssertionFailure()
                       << "at (" << x << ", " << y << ") of the square: " << std::hex
                       << square.pixel(x, y) << " instead of " << wanted;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PhotoPickerTest, ShowsTheFoldersPhotosUprightAndItsSubFoldersFirst) {
    const QString folder = MakeFolder("Kamera");
    MakeFolder("Kamera/Urlaub");
    const QByteArray jpeg = test::Encoded(Scene({300, 200}), "jpeg");
    Photo(folder, "IMG_10.jpg", test::WithExifOrientation(jpeg, 6));
    Photo(folder, "IMG_2.HEIC", test::HeifEncoded({Scene({300, 200}), 6, QImage(), 0, false}));
    Photo(folder, "IMG_3.jpg", jpeg.left(jpeg.size() / 3));
    Photo(folder, "notiz.txt", "kein Foto");
    Photo(folder + "/Urlaub", "strand.jpg", jpeg);

    const auto picker = Shown();
    picker->SetFolder(folder);
    const PhotoThumbnails& thumbnails = *picker->Thumbnails();
    ASSERT_EQ(thumbnails.rowCount(), 4);
    EXPECT_TRUE(thumbnails.IsFolder(0));
    EXPECT_EQ(thumbnails.data(thumbnails.index(0)).toString(), "Urlaub");
    // Numbers in names in the order a parent counts.
    EXPECT_EQ(thumbnails.data(thumbnails.index(1)).toString(), "IMG_2.HEIC");
    EXPECT_EQ(thumbnails.data(thumbnails.index(2)).toString(), "IMG_3.jpg");
    EXPECT_EQ(thumbnails.data(thumbnails.index(3)).toString(), "IMG_10.jpg");
    EXPECT_EQ(thumbnails.PhotoCount(), 3);

    ASSERT_TRUE(QTest::qWaitFor([&thumbnails] { return AllRead(thumbnails); }, 20000));
    for (const int row : {1, 3}) {
        const QImage thumbnail = ThumbnailOf(thumbnails, row);
        SCOPED_TRACE(thumbnails.data(thumbnails.index(row)).toString().toStdString());
        // Turned by the photo's orientation: higher than wide, within the side.
        EXPECT_EQ(thumbnail.height(), thumbnails.Side());
        EXPECT_LT(thumbnail.width(), thumbnail.height());
        EXPECT_TRUE(ShowsSceneUpright(thumbnail, 1));
    }
    // A damaged photo says why in its tooltip.
    const QString damaged = thumbnails.data(thumbnails.index(2), Qt::ToolTipRole).toString();
    EXPECT_TRUE(damaged.contains("beschädigt")) << damaged.toStdString();
}

TEST_F(PhotoPickerTest, ReadsOnlyTheThumbnailsShownOffTheWindowsThreadInTheOrderShown) {
    const QString folder = MakeFolder("Kamera");
    for (int i = 1; i <= 300; ++i) {
        Photo(folder, QStringLiteral("IMG_%1.jpg").arg(i), QByteArray());
    }
    QMutex mutex;
    QStringList asked;
    bool offThread = true;
    const auto picker = Shown([&](const QString& path, int side) {
        {
            const QMutexLocker lock(&mutex);
            asked << QFileInfo(path).fileName();
            offThread = offThread && QThread::currentThread() != qApp->thread();
        }
        QImage image(side, side * 3 / 4, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return Thumbnail{image, QString()};
    });
    picker->SetFolder(folder);
    const PhotoThumbnails& thumbnails = *picker->Thumbnails();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnails.HasThumbnail(0); }, 5000));
    QTest::qWait(200);

    const QMutexLocker lock(&mutex);
    EXPECT_TRUE(offThread);
    ASSERT_GE(asked.size(), 2);
    // Two are read at once, and a reader may be held up while the other reads
    // on: the n-th photo asked is at most one place further down than n.
    for (qsizetype n = 0; n < asked.size(); ++n) {
        const int shownAt = asked.at(n).mid(4).chopped(4).toInt() - 1;
        EXPECT_LE(shownAt, n + 1) << asked.join(' ').toStdString();
    }
    EXPECT_TRUE(asked.contains("IMG_1.jpg")) << asked.join(' ').toStdString();
    // What a window of 800 x 600 shows, not the whole folder.
    EXPECT_LT(asked.size(), 60);
}

TEST_F(PhotoPickerTest, ThumbnailsOfAFolderLeftBehindDoNotLandInTheNextOne) {
    const QString first = MakeFolder("erster");
    const QString second = MakeFolder("zweiter");
    for (int i = 1; i <= 12; ++i) {
        Photo(first, QStringLiteral("a%1.jpg").arg(i), QByteArray());
        Photo(second, QStringLiteral("b%1.jpg").arg(i), QByteArray());
    }
    // Photos of the first folder are red and slow, those of the second green.
    const auto picker = Shown([](const QString& path, int side) {
        const bool slow = QFileInfo(path).fileName().startsWith(u'a');
        if (slow) {
            QThread::msleep(150);
        }
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(slow ? Qt::red : Qt::green);
        return Thumbnail{image, QString()};
    });
    picker->SetFolder(first);
    QTest::qWait(50);
    picker->SetFolder(second);
    const PhotoThumbnails& thumbnails = *picker->Thumbnails();
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllRead(thumbnails); }, 10000));
    QTest::qWait(400);
    for (int row = 0; row < thumbnails.rowCount(); ++row) {
        EXPECT_EQ(ThumbnailOf(thumbnails, row).pixel(5, 5), QColor(Qt::green).rgb()) << row;
    }
}

TEST_F(PhotoPickerTest, ChoosesSeveralOrAllAndStartsWhereTheLastWereChosen) {
    const QString pictures = MakeFolder("Pictures");
    const QString folder = MakeFolder("Pictures/Kamera");
    for (const char* name : {"c.jpg", "a.jpg", "b.png"}) {
        Photo(folder, QString::fromLatin1(name), QByteArray());
    }
    const auto plain = [](const QString&, int) { return Thumbnail{}; };
    {
        const auto picker = Shown(plain);
        // The first time, in the desktop's pictures folder.
        EXPECT_EQ(picker->Folder(), pictures);
        EXPECT_FALSE(picker->TakeButton()->isEnabled());
        QListView* view = picker->View();
        // Into the sub-folder by opening it, as a parent would.
        ASSERT_EQ(picker->Thumbnails()->rowCount(), 1);
        view->setCurrentIndex(picker->Thumbnails()->index(0));
        QTest::keyClick(view, Qt::Key_Return);
        ASSERT_EQ(picker->Folder(), folder);

        const auto click = [view, &picker](int row, Qt::KeyboardModifiers modifiers) {
            const QModelIndex index = picker->Thumbnails()->index(row);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers,
                              view->visualRect(index).center());
        };
        click(2, Qt::NoModifier);
        click(0, Qt::ControlModifier);
        EXPECT_EQ(picker->SelectedPhotos(), QStringList({folder + "/a.jpg", folder + "/c.jpg"}));
        EXPECT_EQ(picker->StatusText(), "2 von 3 gewählt.");
        EXPECT_TRUE(picker->TakeButton()->isEnabled());
        picker->AllButton()->click();
        EXPECT_EQ(picker->SelectedPhotos().size(), 3);
        picker->TakeButton()->click();
        EXPECT_EQ(picker->result(), QDialog::Accepted);
    }
    // Next time, in the same folder, also in a new run of the program.
    EXPECT_EQ(PhotoFolderToStartIn(), folder);
    EXPECT_EQ(Shown(plain)->Folder(), folder);

    // Cancelled, the folder is not remembered; one that is gone is not used.
    {
        const auto picker = Shown(plain);
        picker->UpButton()->click();
        EXPECT_EQ(picker->Folder(), pictures);
        picker->reject();
    }
    EXPECT_EQ(PhotoFolderToStartIn(), folder);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EXPECT_EQ(PhotoFolderToStartIn(), pictures);
}

} // namespace
} // namespace tandolo
