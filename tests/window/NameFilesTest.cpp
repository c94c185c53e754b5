// Name files beside the pictures as the window finds them: a good one is
// said, anything else is passed over with one line on standard error.
#include "names/NameWriter.h"
#include "window/FormTestFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tandolo {
namespace {

using test::FormFixture;
using test::StderrCapture;

std::vector<std::int16_t> Tone() {
    return std::vector<std::int16_t>(4800, 3000);
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

class NameFiles : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // A sound server that is not there, so no test plays into a real one.
        previousServer_ = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", ("unix:" + Path(QStringLiteral("no-server"))).toUtf8());
        MakeForm();
    }
    void TearDown() override {
        FormFixture::TearDown();
        qputenv("PULSE_SERVER", previousServer_);
    }

    QString Here(const char* name) const { return QDir(here_).filePath(QLatin1String(name)); }
    WindowOperations& Ops() { return form_->Operations(); }

    // Says the name, in well under the time a click may take.
    bool Say(std::int16_t motif) {
        QElapsedTimer timer;
        timer.start();
        const bool said = Ops().SayName(motif);
        EXPECT_LT(timer.elapsed(), 100) << "motif " << motif;
        return said;
    }

    QByteArray previousServer_;
};

TEST_F(NameFiles, FilesThatAreNoNamesArePassedOverWithOneLineEach) {
    const std::string good = EncodeNameFile(Tone());
    WriteBytes(Here("Picturea.wav"), good.substr(0, good.size() - 100));
    WriteBytes(Here("Pictureb.wav"), "ID3\x04" + std::string(3000, '\xfb'));
    QFile::copy(Here("Picture0.bmp"), Here("Picturec.wav"));
    WriteBytes(Here("Pictured.wav"), good);
    ASSERT_EQ(::truncate(QFile::encodeName(Here("Pictured.wav")).constData(), 1LL << 30), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Here("Picturee.wav")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(here_).mkdir(QStringLiteral("Picturef.wav")));
    // A good name in the shipped folder does not stand in for a bad one here.
    WriteBytes(Here("Pictureg.wav"), "RIFF");
    WriteBytes(QDir(shipped_).filePath(QStringLiteral("Pictureg.wav")), good);

    StderrCapture capture;
    for (int round = 0; round < 2; ++round) {
        for (std::int16_t motif = 1; motif <= 7; ++motif) {
            EXPECT_FALSE(Say(motif)) << "motif " << motif;
        }
    }
    const std::string text = capture.Text();
    for (const char* name : {"Picturea.wav", "Pictureb.wav", "Picturec.wav", "Pictured.wav",
                             "Picturee.wav", "Picturef.wav", "Pictureg.wav"}) {
        const auto first = text.find(std::string("tandolo: ") + name);
        EXPECT_NE(first, std::string::npos) << name << " in:\n" << text;
        EXPECT_EQ(text.find(name, text.find('\n', first)), std::string::npos)
            << name << " twice in:\n"
            << text;
    }
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
}

TEST_F(NameFiles, APlaceWithoutANameSaysNothingAndAGoodNameIsFoundLikeItsPicture) {
    WriteBytes(QDir(shipped_).filePath(QStringLiteral("Pictureh.wav")), EncodeNameFile(Tone()));
    WriteBytes(Here("Picturei.wav"), EncodeNameFile(Tone()));
    StderrCapture capture;
    EXPECT_FALSE(Say(1));
    EXPECT_TRUE(Say(8));
    EXPECT_TRUE(Say(9));
    // Without a sound server the wait ends at once and the game goes on.
    QElapsedTimer timer;
    timer.start();
    Ops().WaitForName();
    EXPECT_LT(timer.elapsed(), 2000);
    const std::string text = capture.Text();
    EXPECT_EQ(text.rfind("tandolo: names cannot be said", 0), 0U) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

} // namespace
} // namespace tandolo
