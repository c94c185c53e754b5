/*
 * Checks that ImportMemo turns voice memos of many formats into one word, cut to the spoken part
 * and levelled to a set loudness, and that a memo it cannot use gives no samples, a problem kind
 * and a message that names the file. Each parameterised suite makes its input in a fresh temporary
 * Folder, through libsndfile or as raw bytes, imports it and checks the ImportedName it gets back.
 * The M4A tests need an ffmpeg executable, both to make AAC files and to check which libraries the
 * reader server process has loaded. The faulty-reader suite swaps the reader program through an
 * environment variable and a shorter deadline, and TearDown puts both back.
 */
#include "maker/names/MemoImport.h"

#include "maker/names/WordTrim.h"
#include "maker/reader/PhotoReaderProcess.h"
#include "maker/wording/NameMessages.h"
#include "support/SpokenWords.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sndfile.h>

namespace tandolo {
namespace {

using test::WordRate;

// A folder of the test's own, removed after it.
struct Folder {
    QTemporaryDir dir;
    // With no name this gives the folder itself, which the "folder" case needs so it can make a
    // directory inside it.
    QString Path(const QString& name = QString()) const {
        return name.isEmpty() ? dir.path() : dir.filePath(name);
    }
};

// A voice memo as a recorder or a messenger saves it.
struct MemoCase {
    const char* label;
    const char* fileName;
    int format;
    int rate;
    int channels;
};

class ImportedMemo : public ::testing::TestWithParam<MemoCase> {
protected:
    // gtest builds a new fixture for each test, so each case writes into its own empty temporary
    // directory, which is removed when the fixture goes away.
    Folder folder;
};

TEST_P(ImportedMemo, GivesItsWordCutAndLevelled) {
    const MemoCase& c = GetParam();
    const QString path = folder.Path(QString::fromLatin1(c.fileName));
    const double word = 1.0;
    // The second argument of Recording is the word's length in seconds, as the long-word cases
    // below show by their refusal; the level and silences around it vary by case.
    ASSERT_TRUE(test::WriteMemo(QFile::encodeName(path).toStdString(),
                                test::Recording(0.8, word, 1.2, -24.0, c.rate), c.rate, c.channels,
                                c.format));
    const ImportedName imported = ImportMemo(path);
    ASSERT_EQ(imported.problem.kind, MemoProblemKind::None)
        << MemoProblemText(path, imported.problem).toStdString();
    // Seconds come from the sample count over WordRate. The bounds let trimming eat up to 0.1 s of
    // the word and keep at most KeptSilenceSeconds on each side, so most of the 0.8 s and 1.2 s of
    // silence must be gone.
    const double seconds = static_cast<double>(imported.name.samples.size()) / WordRate;
    EXPECT_GE(seconds, word - 0.1);
    EXPECT_LE(seconds, word + 2 * KeptSilenceSeconds);
    const test::Loudness measured = test::MeasureLoudness(imported.name.samples);
    // The recording is made at -24, yet the result must come within 1.5 of NameLoudness, with a
    // true peak no higher than MaxNameTruePeak.
    EXPECT_NEAR(measured.integrated, NameLoudness, 1.5);
    EXPECT_LE(measured.truePeak, MaxNameTruePeak);
}

// Several cases share the file name memo.wav, so the label, not the file, names each instance;
// rates run from 8000 to 96000 Hz, with stereo in two cases.
INSTANTIATE_TEST_SUITE_P(
    Formats, ImportedMemo,
    ::testing::Values(
        MemoCase{"wavStereo44k", "memo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2},
        MemoCase{"wavFloat96k", "memo.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 96000, 1},
        MemoCase{"flac", "memo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 1},
        MemoCase{"oggVorbis", "memo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 1},
        MemoCase{"oggOpus", "voice-note.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 1},
        MemoCase{"mp3", "memo.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 2},
        MemoCase{"wav8kPhoneLine", "memo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1}),
    [](const auto& param) { return std::string(param.param.label); });

// A memo that gives no name, and what the maker says of it.
struct RefusedCase {
    const char* label;
    // Makes the memo in the folder and gives its path.
    QString (*make)(const Folder& folder);
    MemoProblemKind kind;
    NameRefusal refusal;
    // Only a part of the message is checked, with contains, so the rest of the wording may change.
    const char* said; // a part of the message
};

// Always 44100 Hz mono. It uses EXPECT, not ASSERT, because gtest's ASSERT macros only work in
// functions returning void.
QString Written(const Folder& folder, const char* name, const std::vector<float>& sound,
                int format) {
    const QString path = folder.Path(QString::fromLatin1(name));
    EXPECT_TRUE(test::WriteMemo(QFile::encodeName(path).toStdString(), sound, 44100, 1, format));
    return path;
}

// The first `keep` bytes of a good memo.
QString Cut(const Folder& folder, const char* name, int format, double keep) {
    const QString path =
        Written(folder, name, test::Recording(0.5, 1.0, 0.5, -20.0, 44100), format);
    QFile file(path);
    // Truncates the written file to a fraction of its size; with keep 0.3 a 30000-byte file keeps
    // its first 9000 bytes, so the data ends part way through.
    file.resize(static_cast<qint64>(static_cast<double>(file.size()) * keep));
    return path;
}

// Writes the bytes with no audio header of any kind. QFile closes the file when it goes out of
// scope, before ImportMemo opens the path.
QString Bytes(const Folder& folder, const char* name, const QByteArray& bytes) {
    const QString path = folder.Path(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

class RefusedMemo : public ::testing::TestWithParam<RefusedCase> {
protected:
    Folder folder;
};

TEST_P(RefusedMemo, GivesNoNameAndSaysWhyNamingIt) {
    const RefusedCase& c = GetParam();
    const QString path = c.make(folder);
    const ImportedName imported = ImportMemo(path);
    EXPECT_EQ(imported.problem.kind, c.kind);
    EXPECT_EQ(imported.problem.refusal, c.refusal);
    EXPECT_TRUE(imported.name.samples.empty());
    const QString message = MemoProblemText(path, imported.problem);
    // Only the file name, not the whole path, has to appear in the message.
    EXPECT_TRUE(message.contains(QFileInfo(path).fileName())) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.said))) << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Memos, RefusedMemo,
    ::testing::Values(
        RefusedCase{"longWord",
                    [](const Folder& folder) {
                        // A 2.6 s word is refused as TooLong, and the message gives its length
                        // without the surrounding silence.
                        return Written(folder, "long.wav",
                                       test::Recording(0.5, 2.6, 0.5, -20.0, 44100),
                                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
                    },
                    MemoProblemKind::Refused, NameRefusal::TooLong,
                    "dauert ohne die Stille davor und danach 2,"},
        RefusedCase{"wordLongerThanTheReaderHandsBack",
                    [](const Folder& folder) {
                        return Written(folder, "speech.flac",
                                       test::Recording(0.5, 6.0, 0.5, -20.0, 44100),
                                       SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
                    },
                    MemoProblemKind::Refused, NameRefusal::TooLong, "höchstens 1,8 Sekunden"},
        RefusedCase{"silent",
                    [](const Folder& folder) {
                        // 88200 zero samples at 44100 Hz make two seconds of silence, expected as
                        // Silent, not Unreadable.
                        return Written(folder, "quiet.ogg", std::vector<float>(88200, 0.0F),
                                       SF_FORMAT_OGG | SF_FORMAT_VORBIS);
                    },
                    MemoProblemKind::Refused, NameRefusal::Silent, "still"},
        RefusedCase{"wavCutShort",
                    [](const Folder& folder) {
                        return Cut(folder, "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5);
                    },
                    MemoProblemKind::Damaged, NameRefusal::None, "beschädigt"},
        RefusedCase{"flacCutShort",
                    [](const Folder& folder) {
                        return Cut(folder, "cut.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 0.5);
                    },
                    MemoProblemKind::Damaged, NameRefusal::None, "beschädigt"},
        RefusedCase{"oggCutShort",
                    [](const Folder& folder) {
                        return Cut(folder, "cut.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.3);
                    },
                    MemoProblemKind::Damaged, NameRefusal::None, "beschädigt"},
        RefusedCase{
            "notASound",
            [](const Folder& folder) { return Bytes(folder, "notes.mp3", QByteArray(4000, 'x')); },
            MemoProblemKind::Unreadable, NameRefusal::None, "keine lesbare Tonaufnahme"},
        RefusedCase{"empty",
                    [](const Folder& folder) { return Bytes(folder, "empty.wav", QByteArray()); },
                    MemoProblemKind::Unreadable, NameRefusal::None, "keine lesbare Tonaufnahme"},
        RefusedCase{"mp4WithoutSound",
                    [](const Folder& folder) {
                        // 24 header bytes followed by 2000 zero bytes; the expected kind is
                        // Unreadable, not Damaged.
                        return Bytes(folder, "Oma.m4a",
                                     QByteArray("\0\0\0\x20"
                                                "ftypM4A \0\0\0\0M4A isom",
                                                24) +
                                         QByteArray(2000, '\0'));
                    },
                    MemoProblemKind::Unreadable, NameRefusal::None, "keine lesbare Tonaufnahme"},
        RefusedCase{"missing", [](const Folder& folder) { return folder.Path("gone.wav"); },
                    MemoProblemKind::NotFound, NameRefusal::None, "nicht gefunden"},
        RefusedCase{"folder",
                    [](const Folder& folder) {
                        // A directory whose name ends in .wav, so the name alone cannot pass it
                        // off as a memo; the expected kind is NotAFile.
                        QDir(folder.Path()).mkdir("memos.wav");
                        return folder.Path("memos.wav");
                    },
                    MemoProblemKind::NotAFile, NameRefusal::None, "keine Datei"}),
    [](const auto& param) { return std::string(param.param.label); });

// A phone's recording: the WAV memo `wav` in the folder encoded by ffmpeg's
// AAC encoder into `name`. Skips the test where ffmpeg is not there.
class M4aMemo : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp also skips the test body, so Encoded never runs without ffmpeg.
    void SetUp() override {
        ffmpeg_ = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg_.isEmpty()) {
            GTEST_SKIP() << "ffmpeg is not installed";
        }
        wav_ = Written(folder_, "in.wav", test::Recording(0.6, 1.0, 0.8, -26.0, 44100),
                       SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    }
    // Makes a stereo 96k AAC file from the WAV. QProcess::execute gives the exit code, or a
    // negative value when ffmpeg could not start or crashed, so only 0 passes.
    QString Encoded(const char* name) {
        const QString m4a = folder_.Path(QString::fromUtf8(name));
        EXPECT_EQ(QProcess::execute(ffmpeg_, {"-loglevel", "error", "-i", wav_, "-ac", "2", "-c:a",
                                              "aac", "-b:a", "96k", m4a}),
                  0);
        return m4a;
    }
    Folder folder_;
    QString ffmpeg_;
    QString wav_;
};

// Imported as any memo; cut short, it is refused.
TEST_F(M4aMemo, IsImportedAndRefusedCutShort) {
    // The space in the file name also tests quoting, since the refusal message must start with the
    // quoted name.
    const QString m4a = Encoded("Aufnahme 3.m4a");
    const ImportedName imported = ImportMemo(m4a);
    ASSERT_EQ(imported.problem.kind, MemoProblemKind::None)
        << MemoProblemText(m4a, imported.problem).toStdString();
    const double seconds = static_cast<double>(imported.name.samples.size()) / WordRate;
    // The lower bound of 0.9 is the 1.0 s word less the same 0.1 s trimming tolerance as above.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LE(seconds, 1.0 + 2 * KeptSilenceSeconds);
    const test::Loudness measured = test::MeasureLoudness(imported.name.samples);
    EXPECT_NEAR(measured.integrated, NameLoudness, 1.5);
    EXPECT_LE(measured.truePeak, MaxNameTruePeak);

    // ffmpeg puts the index at the end: cut short, the file has none.
    QFile cut(m4a);
    // Keeps two thirds of the file. Any problem kind other than None is accepted, since the file
    // may count as damaged or as unreadable.
    ASSERT_TRUE(cut.resize(cut.size() * 2 / 3));
    const ImportedName refused = ImportMemo(m4a);
    EXPECT_NE(refused.problem.kind, MemoProblemKind::None);
    EXPECT_TRUE(refused.name.samples.empty());
    EXPECT_TRUE(MemoProblemText(m4a, refused.problem).startsWith("„Aufnahme 3.m4a“"))
        << MemoProblemText(m4a, refused.problem).toStdString();
}

// FFmpeg's libraries are the reader's only once an M4A memo came: the
// package merely recommends them, and other memos and photos need them not.
TEST_F(M4aMemo, FfmpegIsLoadedOnlyForAnM4aMemo) {
    const QString m4a = Encoded("in.m4a");
    // Reads the memory map of the reader server's process from /proc, which only exists on Linux,
    // and gives empty bytes if it cannot be opened.
    const auto serverMaps = [] {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(PhotoReaderServer()));
        return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
    };
    // A server of its own, fresh: an earlier M4A memo may have been read by
    // the one running. The maker starts another where one has gone.
    if (const int running = PhotoReaderServer(); running > 0) {
        ::kill(running, SIGKILL);
    }
    // Importing a WAV first starts a fresh server, so its map shows what was loaded before any M4A
    // memo.
    ASSERT_EQ(ImportMemo(wav_).problem.kind, MemoProblemKind::None);
    const QByteArray before = serverMaps();
    // The map must not be empty, or the missing libavformat below would prove nothing.
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(before.contains("libavformat"));
    ASSERT_EQ(ImportMemo(m4a).problem.kind, MemoProblemKind::None);
    EXPECT_TRUE(serverMaps().contains("libavformat"));
}

// A decoder that crashes, hangs or answers nonsense costs that memo only:
// the next memo is read as before.
class FaultyMemoReader : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // Set before any import so the reader then started is the faulty one. The 2 s deadline
        // keeps a hanging reader from holding up the test for long.
        qputenv("TANDOLO_FOTOLESER", TANDOLO_TEST_FAULTY_READER);
        SetPhotoReaderDeadline(std::chrono::seconds(2));
    }
    void TearDown() override {
        // TearDown still runs when an assertion stops the body early, so the next tests get the
        // normal reader and the 60 s deadline back.
        qunsetenv("TANDOLO_FOTOLESER");
        SetPhotoReaderDeadline(std::chrono::seconds(60));
    }
    Folder folder;
};

TEST_P(FaultyMemoReader, CostsThatMemoOnly) {
    // The parameter word and a newline are the whole content of the file that the faulty reader is
    // given.
    const QString bad = Bytes(folder, "bad.wav", QByteArray(GetParam()) + "\n");
    const ImportedName imported = ImportMemo(bad);
    EXPECT_EQ(imported.problem.kind, MemoProblemKind::ReaderFailed);
    EXPECT_TRUE(imported.name.samples.empty());
    EXPECT_EQ(MemoProblemText(bad, imported.problem), QString("„bad.wav“ ließ sich nicht lesen."));

    // Removing the variable inside the test shows that after a failed read the next memo goes
    // through the normal reader and is imported.
    qunsetenv("TANDOLO_FOTOLESER");
    const QString good = Written(folder, "good.flac", test::Recording(0.3, 0.8, 0.3, -20.0, 44100),
                                 SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    EXPECT_EQ(ImportMemo(good).problem.kind, MemoProblemKind::None);
}

// Each of these five words is the whole content of one bad memo, one instance each.
INSTANTIATE_TEST_SUITE_P(Faults, FaultyMemoReader,
                         ::testing::Values("absturz", "haengen", "muell", "gut", "speicher"));

} // namespace
} // namespace tandolo
