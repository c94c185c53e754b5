// A place's spoken name in the maker's window: recorded with one button
// while the window goes on answering, taken from a voice memo dropped onto
// the place, undone, saved, and greyed out with the reason where there is no
// microphone.
#include "maker/window/CloseQuestion.h"
#include "maker/window/MakerWindow.h"
#include "maker/window/MakerWindowFixture.h"
#include "maker/wording/NameMessages.h"
#include "names/NameFile.h"
#include "names/NamePlaces.h"
#include "names/NameWriter.h"
#include "support/SpokenWords.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <thread>

namespace tandolo {
namespace {

using test::DropOn;
using test::TileCentre;

constexpr int Place = 3; // "c"

// How a fake microphone's recording ends.
enum class Ending {
    SecondTap,  // tapped to start, tapped again to stop
    LetGo,      // held while speaking, let go
    WordEnded,  // the microphone heard the word end
    NothingSaid // the word ended, but nothing was heard
};

// A microphone that hears a word at -20 dBFS as long as it records: it
// stops when told to or, ending by itself, after a moment.
WordRecorder FakeMicrophone(Ending ending) {
    return [ending](RecordingControl& control) {
        const bool byItself = ending == Ending::WordEnded || ending == Ending::NothingSaid;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (!control.stop.load() && std::chrono::steady_clock::now() < until) {
            control.decibels.store(-20.0F);
            std::this_thread::sleep_for(std::chrono::milliseconds(byItself ? 150 : 5));
            if (byItself) {
                break;
            }
        }
        MicrophoneRecording recording;
        recording.samples = ending == Ending::NothingSaid ? std::vector<float>(test::WordRate, 0.0F)
                                                          : test::Recording(0.3, 0.6, 0.4, -20.0);
        return recording;
    };
}

class NameWindowTest : public test::MakerWindowFixture {
protected:
    void SetUp() override {
        MakerWindowFixture::SetUp();
        shipped_ = WriteShipped([](int) { return QColor(Qt::gray); });
    }

    std::unique_ptr<MakerWindow> OpenWith(MicrophoneProblem problem, WordRecorder record = {}) {
        auto window = Open(shipped_);
        window->SetMicrophone([problem] { return problem; }, std::move(record));
        window->Tile(Place)->setChecked(true);
        // The answer comes from another thread.
        EXPECT_TRUE(QTest::qWaitFor([&window] {
            return window->Names()->RecordButton()->toolTip() !=
                   QStringLiteral("Das Mikrofon wird gesucht …");
        }));
        return window;
    }

    // A memo in the test's folder; silent where no word is given.
    QString Memo(const QString& name, bool word = true) const {
        const QString path = Path(name);
        const std::vector<float> samples =
            word ? test::Recording(0.5, 0.6, 0.5, -30.0) : std::vector<float>(test::WordRate, 0.0F);
        EXPECT_TRUE(test::WriteMemo(QFile::encodeName(path).toStdString(), samples, test::WordRate,
                                    1, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
        return path;
    }

    static bool WaitUntilNamed(const MakerWindow& window) {
        return QTest::qWaitFor([&window] { return !window.Names()->Busy(); }, 30000);
    }

    QString shipped_;
};

class WithoutMicrophone : public NameWindowTest,
                          public ::testing::WithParamInterface<MicrophoneProblem> {};

// A memo is still taken then; the test below takes one without a microphone.
TEST_P(WithoutMicrophone, TheRecordButtonIsGreyAndSaysWhy) {
    // A saved name, to be heard where there is a sound server.
    ASSERT_TRUE(QDir().mkpath(own_));
    ASSERT_EQ(WriteNameFile(QFile::encodeName(
                                QDir(own_).filePath(QString::fromStdString(NameFileName(Place))))
                                .toStdString(),
                            std::vector<std::int16_t>(24000, 3000)),
              0);
    auto window = OpenWith(GetParam());
    const NameControls& names = *window->Names();
    EXPECT_FALSE(names.RecordButton()->isEnabled());
    EXPECT_EQ(names.RecordButton()->toolTip(), MicrophoneProblemText(GetParam()));
    EXPECT_TRUE(names.MemoButton()->isEnabled());
    EXPECT_TRUE(names.RemoveButton()->isEnabled());
    EXPECT_TRUE(window->Tile(Place)->Named());
    // Without a sound server nothing can be heard either.
    EXPECT_EQ(names.ListenButton()->isEnabled(), GetParam() != MicrophoneProblem::NoSoundServer);
}

INSTANTIATE_TEST_SUITE_P(Problems, WithoutMicrophone,
                         ::testing::Values(MicrophoneProblem::NoSoundServer,
                                           MicrophoneProblem::NoMicrophone));

TEST_F(NameWindowTest, AMemoDroppedOnAPlaceIsItsNameUntilTakenBackAndIsSaved) {
    auto window = OpenWith(MicrophoneProblem::NoMicrophone);
    const QString memo = Memo(QStringLiteral("Sprachnachricht.wav"));
    // Another place chosen: the memo goes where it falls.
    window->Tile(1)->setChecked(true);
    ASSERT_TRUE(DropOn(*window, TileCentre(*window, Place), {QUrl::fromLocalFile(memo)}).dropped);
    ASSERT_TRUE(WaitUntilNamed(*window));
    ASSERT_EQ(window->Edits().NameChangeOf(Place), NameChange::NewName)
        << window->ProblemsText().toStdString();
    EXPECT_FALSE(window->Edits().HasName(1));
    EXPECT_FALSE(window->Converting()) << "a memo is no photo";
    window->Tile(Place)->setChecked(true);
    EXPECT_TRUE(window->Tile(Place)->Named());
    EXPECT_TRUE(window->Tile(Place)->toolTip().contains(QStringLiteral("mit Namen")));
    EXPECT_TRUE(window->Names()->RemoveButton()->isEnabled());
    const std::vector<std::int16_t> name = window->Edits().Name(Place);

    window->Undo();
    EXPECT_FALSE(window->Edits().HasName(Place));
    EXPECT_FALSE(window->Tile(Place)->Named());
    EXPECT_FALSE(window->Names()->RemoveButton()->isEnabled());
    window->Redo();
    EXPECT_TRUE(window->Tile(Place)->Named());

    ASSERT_TRUE(window->Save());
    const NameSound saved = ReadNameFile(
        QFile::encodeName(QDir(own_).filePath(QString::fromStdString(NameFileName(Place))))
            .toStdString());
    ASSERT_TRUE(saved.Ok()) << saved.problem;
    EXPECT_EQ(saved.samples, name);

    QTest::mouseClick(window->Names()->RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(window->Edits().NameChangeOf(Place), NameChange::Removed);
    EXPECT_FALSE(window->Tile(Place)->Named());
    EXPECT_EQ(UnsavedText(window->Edits()),
              QStringLiteral("Noch nicht gespeichert: 1 Name, der entfernt wird."));
    // The close question is asked for it.
    test::AnswerMessageBox(QStringLiteral("Abbrechen"));
    EXPECT_FALSE(window->close());
}

// A memo that is no sound, one in which nothing is heard, one dropped on the
// back: each named in German, and nothing changes.
TEST_F(NameWindowTest, ARefusedMemoIsNamedAndChangesNothing) {
    const struct {
        const char* file;
        bool sound; // a WAV file, or text
        bool word;
        int place;
    } cases[] = {
        {"Liste.wav", false, false, Place},
        {"still.wav", true, false, Place},
        {"Rueckseite.wav", true, true, 0},
    };
    auto window = OpenWith(MicrophoneProblem::NoMicrophone);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QString memo = Path(QString::fromUtf8(c.file));
        if (c.sound) {
            memo = Memo(QString::fromUtf8(c.file), c.word);
        } else {
            QFile text(memo);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly));
            text.write("Einkaufsliste: Milch, Brot\n");
        }
        window->TakeMemo(memo, c.place);
        ASSERT_TRUE(WaitUntilNamed(*window));
        EXPECT_TRUE(window->ProblemsText().contains(QString::fromUtf8(c.file)))
            << window->ProblemsText().toStdString();
        EXPECT_FALSE(window->Edits().HasChanges());
        EXPECT_FALSE(window->Tile(c.place)->Named());
    }
}

class RecordedName : public NameWindowTest, public ::testing::WithParamInterface<Ending> {};

// One button starts and stops; the window answers meanwhile, its meter
// moving, and the word becomes the place's name.
TEST_P(RecordedName, OneButtonGivesThePlaceTheWord) {
    const Ending ending = GetParam();
    auto window = OpenWith(MicrophoneProblem::None, FakeMicrophone(ending));
    QPushButton* record = window->Names()->RecordButton();
    ASSERT_TRUE(record->isEnabled());
    QTest::mousePress(record, Qt::LeftButton);
    ASSERT_TRUE(window->Names()->Recording());
    if (ending == Ending::LetGo) {
        QTest::qWait(800);
        EXPECT_TRUE(window->Names()->Recording()) << "held";
    }
    QTest::mouseRelease(record, Qt::LeftButton);
    if (ending == Ending::SecondTap) {
        EXPECT_TRUE(
            QTest::qWaitFor([&window] { return window->Names()->Meter()->value() > 0; }, 2000));
        EXPECT_TRUE(window->Names()->Recording()) << "a tap goes on recording";
        EXPECT_FALSE(window->Names()->MemoButton()->isEnabled());
        QTest::mouseClick(record, Qt::LeftButton);
    }
    ASSERT_TRUE(WaitUntilNamed(*window));
    EXPECT_EQ(window->Names()->Meter()->value(), 0);
    if (ending == Ending::NothingSaid) {
        EXPECT_EQ(window->ProblemsText(), NameRefusalText(QString(), NameRefusal::Silent, 0.0));
        EXPECT_FALSE(window->Edits().HasChanges());
        return;
    }
    EXPECT_EQ(window->Edits().NameChangeOf(Place), NameChange::NewName)
        << window->ProblemsText().toStdString();
    // Trimmed to the word and its margins.
    EXPECT_LT(window->Edits().Name(Place).size(), std::size_t{48000});
    EXPECT_TRUE(window->Tile(Place)->Named());
    EXPECT_EQ(UnsavedText(window->Edits()),
              QStringLiteral("Noch nicht gespeichert: 1 neuer Name."));
}

std::string EndingName(const ::testing::TestParamInfo<Ending>& ending) {
    switch (ending.param) {
    case Ending::SecondTap:
        return "SecondTap";
    case Ending::LetGo:
        return "LetGo";
    case Ending::WordEnded:
        return "WordEnded";
    case Ending::NothingSaid:
        return "NothingSaid";
    }
    return "";
}

INSTANTIATE_TEST_SUITE_P(Endings, RecordedName,
                         ::testing::Values(Ending::SecondTap, Ending::LetGo, Ending::WordEnded,
                                           Ending::NothingSaid),
                         EndingName);

// With the machine's sound server: names_e2e.py runs these with a private
// PulseAudio whose microphone says a word once the window records, or stays
// silent, and measures the name saved into the folder it gives.
class NameFromTheMicrophone : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = qEnvironmentVariable("TANDOLO_TEST_NAME_FOLDER");
        if (folder_.isEmpty()) {
            GTEST_SKIP() << "run by names_e2e.py with a private sound server";
        }
        window_ = std::make_unique<MakerWindow>(folder_, shipped_.path());
        window_->SetMicrophone(CheckMicrophone);
        window_->show();
        window_->Tile(Place)->setChecked(true);
        QPushButton* record = window_->Names()->RecordButton();
        ASSERT_TRUE(QTest::qWaitFor([record] { return record->isEnabled(); }, 10000))
            << record->toolTip().toStdString();
        QTest::mouseClick(record, Qt::LeftButton);
        ASSERT_TRUE(window_->Names()->Recording());
    }

    QString folder_;
    QTemporaryDir shipped_;
    std::unique_ptr<MakerWindow> window_;
};

// Nothing is said: a second tap ends the recording at once, not after the
// longest a recording runs, and says that nothing was heard.
TEST_F(NameFromTheMicrophone, StopsAtASecondTap) {
    QTest::qWait(1000);
    ASSERT_TRUE(window_->Names()->Recording());
    QElapsedTimer stopping;
    stopping.start();
    QTest::mouseClick(window_->Names()->RecordButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->Names()->Busy(); }, 10000));
    EXPECT_LT(stopping.elapsed(), 500);
    EXPECT_EQ(window_->ProblemsText(), NameRefusalText(QString(), NameRefusal::Silent, 0.0));
    EXPECT_FALSE(window_->Edits().HasChanges());
}

TEST_F(NameFromTheMicrophone, IsRecordedFromTheWindowAndSaved) {
    MakerWindow& window = *window_;
    // The meter moves once the word comes.
    int loudest = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loudest = std::max(loudest, window.Names()->Meter()->value());
            return !window.Names()->Busy();
        },
        20000));
    EXPECT_GT(loudest, 0);
    ASSERT_EQ(window.Edits().NameChangeOf(Place), NameChange::NewName)
        << window.ProblemsText().toStdString();
    ASSERT_TRUE(window.Save()) << window.ProblemsText().toStdString();
    // Heard through the sound server, which the script records; the window
    // stays open until the name has been said.
    ASSERT_TRUE(window.Names()->ListenButton()->isEnabled());
    QTest::mouseClick(window.Names()->ListenButton(), Qt::LeftButton);
    QTest::qWait(2500);
}

} // namespace
} // namespace tandolo
