// A photo of 108 megapixels, as some phones take, converted on the command
// line with little memory: the JPEG decoder scales while it decodes.
#include "support/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

constexpr long MiB = 1024; // ru_maxrss counts KiB

struct Finished {
    int exitCode = -1;
    long peakKiB = 0;
};

// Runs tandolo-bilder and takes the peak resident memory of its process. A
// small Python process starts it: a process started straight from this
// large one would be counted with this one's peak.
Finished RunBilder(const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(
        QStringLiteral(TANDOLO_TEST_PYTHON),
        QStringList{
            QStringLiteral("-c"),
            QStringLiteral("import resource, subprocess, sys\n"
                           "status = subprocess.call(sys.argv[1:], stdout=subprocess.DEVNULL)\n"
                           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n"
                           "sys.exit(status)\n"),
            QStringLiteral(TANDOLO_TEST_BILDER)} +
            arguments);
    EXPECT_TRUE(process.waitForFinished(120000)) << "did not finish";
    bool number = false;
    const long peak = process.readAllStandardOutput().trimmed().toLong(&number);
    EXPECT_TRUE(number) << "no peak memory reported";
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, peak};
}

TEST(LargePhoto, A108MegapixelJpegConvertsWithLittleMemory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString small = QDir(dir.path()).filePath(QStringLiteral("klein.jpg"));
    const QString large = QDir(dir.path()).filePath(QStringLiteral("108-megapixel.jpg"));
    test::WriteFile(small, test::Encoded(test::Scene({400, 300}), "jpeg"));
    test::WriteFile(large, test::Encoded(test::Scene({12000, 9000}), "jpeg"));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("Bilder"));

    const Finished baseline = RunBilder({QStringLiteral("-o"), out, small});
    ASSERT_EQ(baseline.exitCode, 0);
    const Finished converted = RunBilder({QStringLiteral("-o"), out, large});
    ASSERT_EQ(converted.exitCode, 0);
    const QImage picture =
        test::ReadWrittenPicture(QDir(out).filePath(QStringLiteral("Picturea.bmp")));
    for (const QPoint& p : test::ScenePoints()) {
        EXPECT_LE(test::ColourDistance(picture.pixel(p), test::SceneColour(p.x(), p.y())), 48)
            << "at " << p.x() << "," << p.y();
    }
    // Decoded whole it would take 432 MiB at least; at an eighth, 7 MiB.
    EXPECT_LT(converted.peakKiB - baseline.peakKiB, 24 * MiB)
        << "small photo: " << baseline.peakKiB / MiB << " MiB, large: " << converted.peakKiB / MiB
        << " MiB";
#ifndef TANDOLO_TEST_SANITIZED
    // The sanitizers' own bookkeeping would count too.
    EXPECT_LT(converted.peakKiB, 64 * MiB);
#endif
}

} // namespace
} // namespace tandolo
