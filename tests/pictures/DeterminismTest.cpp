/*
 * The generator is run twice for each output kind, pictures and icons, each time into a fresh
 * temporary folder. The file names and bytes of both runs are compared with each other and with
 * the files already in the build's output folders. A mismatch names the differing file.
 */
#include "pictures/TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace tandolo::test;

QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// The process gets up to 60 seconds. A failed ASSERT here ends only this helper, so the test goes
// on and its comparisons fail as well.
void Generate(const QString& mode, const QString& dir) {
    QProcess generator;
    generator.start(GeneratorPath(), {mode, dir});
    ASSERT_TRUE(generator.waitForFinished(60000)) << generator.errorString().toStdString();
    ASSERT_EQ(generator.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
}

// Two fresh runs and the build's own output must agree byte for byte, so a
// rebuild never changes the installed files.
TEST(Generator, WritesTheSameBytesEveryRun) {
    const struct {
        const char* mode;
        QString builtDir;
        qsizetype fileCount;
    } outputs[] = {
        {"pictures", PicturesDir(), 27},
        {"icons", IconsDir(), 1 + static_cast<qsizetype>(IconPngSizes.size())},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.mode);
        QTemporaryDir first;
        QTemporaryDir second;
        ASSERT_TRUE(first.isValid() && second.isValid());
        Generate(QString::fromLatin1(output.mode), first.path());
        Generate(QString::fromLatin1(output.mode), second.path());

        // Names are sorted, so both runs' lists compare in order.
        const QStringList names = FilesIn(first.path());
        EXPECT_EQ(names.size(), output.fileCount);
        EXPECT_EQ(FilesIn(second.path()), names);
        for (const QString& name : names) {
            const auto bytes = ReadBytes(QDir(first.path()).filePath(name));
            EXPECT_EQ(ReadBytes(QDir(second.path()).filePath(name)), bytes) << name.toStdString();
            EXPECT_EQ(ReadBytes(QDir(output.builtDir).filePath(name)), bytes)
                << name.toStdString() << " differs from the build's";
        }
    }
}

} // namespace
