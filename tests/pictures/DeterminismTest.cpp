#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace tandolo::test;

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

void generate(const QString& mode, const QString& dir) {
    QProcess generator;
    generator.start(generatorPath(), {mode, dir});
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
        {"pictures", picturesDir(), 27},
        {"icons", iconsDir(), 1 + static_cast<qsizetype>(kIconPngSizes.size())},
    };
    for (const auto& output : outputs) {
        SCOPED_TRACE(output.mode);
        QTemporaryDir first;
        QTemporaryDir second;
        ASSERT_TRUE(first.isValid() && second.isValid());
        generate(QString::fromLatin1(output.mode), first.path());
        generate(QString::fromLatin1(output.mode), second.path());

        const QStringList names = filesIn(first.path());
        EXPECT_EQ(names.size(), output.fileCount);
        EXPECT_EQ(filesIn(second.path()), names);
        for (const QString& name : names) {
            const auto bytes = readBytes(QDir(first.path()).filePath(name));
            EXPECT_EQ(readBytes(QDir(second.path()).filePath(name)), bytes) << name.toStdString();
            EXPECT_EQ(readBytes(QDir(output.builtDir).filePath(name)), bytes)
                << name.toStdString() << " differs from the build's";
        }
    }
}

} // namespace
