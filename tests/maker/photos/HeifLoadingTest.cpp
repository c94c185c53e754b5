// libheif is loaded only to read a HEIF photo, and where it is missing the
// parent learns which package adds it.
#include "support/HeifFiles.h"
#include "support/PhotoFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tandolo {
namespace {

class HeifLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        test::WriteFile(Path(QStringLiteral("foto.jpg")),
                        test::Encoded(test::Scene({300, 200}), "jpeg"));
        test::WriteFile(Path(QStringLiteral("foto.heic")),
                        test::HeifEncoded({test::Scene({300, 200}), 1, QImage(), 0, false}));
    }

    QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

    struct Outcome {
        int exitCode;
        QString err;
    };

    Outcome Run(const QString& photo, const QProcessEnvironment& environment) const {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TANDOLO_TEST_BILDER),
                      {QStringLiteral("-o"), Path(QStringLiteral("Bilder")), Path(photo)});
        EXPECT_TRUE(process.waitForFinished(60000)) << "did not finish";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "crashed";
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
    }

    // The shared libraries the program loaded while converting the photo,
    // as the dynamic loader reports them.
    QString LoadedFor(const QString& photo) const {
        const QString log = Path(QStringLiteral("geladen-") + photo);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), log);
        EXPECT_EQ(Run(photo, environment).exitCode, 0);
        QString loaded;
        for (const QFileInfo& file :
             QDir(dir_.path()).entryInfoList({QStringLiteral("geladen-") + photo + u'*'})) {
            loaded += QString::fromUtf8(test::ReadFile(file.filePath()));
        }
        EXPECT_FALSE(loaded.isEmpty()) << "the dynamic loader reported nothing";
        return loaded;
    }

    QTemporaryDir dir_;
};

TEST_F(HeifLoading, IsLoadedForAHeifPhotoOnly) {
    EXPECT_FALSE(LoadedFor(QStringLiteral("foto.jpg")).contains(QStringLiteral("libheif")));
    EXPECT_TRUE(LoadedFor(QStringLiteral("foto.heic")).contains(QStringLiteral("libheif.so.1")));
}

// A library of that name without libheif's functions stands for a missing
// one: the loader finds it first on LD_LIBRARY_PATH.
TEST_F(HeifLoading, WhereItIsMissingTheMessageNamesThePackage) {
    QString zlib;
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains("/libz.so.1")) {
            zlib = QString::fromUtf8(line.mid(line.indexOf('/')));
            break;
        }
    }
    ASSERT_FALSE(zlib.isEmpty()) << "no libz in this process to stand in";
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("ohne"))));
    ASSERT_TRUE(QFile::copy(zlib, Path(QStringLiteral("ohne/libheif.so.1"))));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), Path(QStringLiteral("ohne")));
    const Outcome outcome = Run(QStringLiteral("foto.heic"), environment);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.startsWith(
        QStringLiteral("tandolo-bilder: „foto.heic“ lässt sich nicht lesen: Für HEIC- und "
                       "AVIF-Fotos fehlt das Debian-Paket „libheif1“.\n")))
        << outcome.err.toStdString();
}

} // namespace
} // namespace tandolo
