/*
 * The icon resources must come in just by linking the icon library: the resource PNGs must match
 * the generated ones byte for byte. ProgramIcon must offer each window size and paint it like the
 * generated image. QIcon paints through QPixmap, so main sets up a QGuiApplication before the
 * tests run.
 */
#include "pictures/ProgramIcon.h"

#include "pictures/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

namespace {

using namespace tandolo::test;

// This executable links tandolo_icon and nothing that mentions its
// resources, so finding them proves that linking the library brings them.
TEST(ProgramIcon, CarriesTheWindowSizesAsResources) {
    for (const int size : WindowIconSizes) {
        SCOPED_TRACE(size);
        QFile resource(QStringLiteral(":/tandolo/icons/tandolo-%1.png").arg(size));
        // Opening the ":/" path fails if the resource never reached this executable.
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        const QByteArray bytes = resource.readAll();
        const auto generated =
            ReadBytes(QDir(IconsDir()).filePath(QStringLiteral("tandolo-%1.png").arg(size)));
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), generated);
    }
}

TEST(ProgramIcon, OffersTheWindowSizesAndPaintsTheGeneratedImages) {
    const QIcon icon = tandolo::ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : WindowIconSizes) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage painted = icon.pixmap(QSize(size, size)).toImage();
        const QImage generated(
            QDir(IconsDir()).filePath(QStringLiteral("tandolo-%1.png").arg(size)));
        ASSERT_EQ(painted.size(), QSize(size, size));
        // Both sides are converted to ARGB32, so only pixels and alpha are compared.
        EXPECT_EQ(painted.convertToFormat(QImage::Format_ARGB32),
                  generated.convertToFormat(QImage::Format_ARGB32));
    }
}

} // namespace

int main(int argc, char** argv) {
    // QIcon paints through QPixmap, which needs a GUI application; no screen is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // The platform is set before QGuiApplication is built, and only when unset, so a platform
        // set from outside still wins.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
