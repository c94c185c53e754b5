// tandolo-bilder from a terminal: run as a program, without a display.
#include "maker/places/FolderLock.h"
#include "maker/wording/Messages.h"
#include "names/NameFile.h"
#include "names/NameFormat.h"
#include "names/NameWriter.h"
#include "picturefiles/PictureWriter.h"
#include "support/OrdinaryUser.h"
#include "support/PhotoFiles.h"
#include "support/RealisticPhotos.h"
#include "support/SolidPicture.h"
#include "support/SpokenWords.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tandolo {
namespace {

// Starts at -1 so a run that never finishes is not mistaken for exit code 0.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// A photo of one colour, larger than a picture.
QImage Solid(QRgb colour, QSize size = {120, 90}) {
    return test::Solid(colour, size);
}

class CommandLine : public test::TempFolderTest {
protected:
    // Each test gets a private HOME whose user-dirs.dirs sets the pictures folder, so the default
    // target lies inside the temporary folder.
    void SetUp() override {
        TempFolderTest::SetUp();
        // A home of its own whose desktop names its pictures folder "Bilder".
        MakeFolder(QStringLiteral("home/.config"));
        test::WriteFile(Path(QStringLiteral("home/.config/user-dirs.dirs")),
                        "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
        environment_ = QProcessEnvironment::systemEnvironment();
        // Without display variables the program cannot open a window, and without XDG_CONFIG_HOME
        // the config folder falls back to HOME/.config.
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"}) {
            environment_.remove(QString::fromLatin1(name));
        }
        environment_.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
    }

    // Returns the name relative to the temporary folder, which works because Run starts the
    // program there.
    QString Photo(const QString& name, const QImage& image, const char* format = "png") const {
        test::WriteFile(Path(name), test::Encoded(image, format));
        return name;
    }

    QString Snap(const QString& name, const test::Snapshot& shot) const {
        test::WriteSnapshot(Path(name), shot);
        return name;
    }

    // inChild runs in the child between fork and exec, where the tests drop to an ordinary user;
    // program lets the full-disk test start unshare instead of the maker.
    Outcome Run(const QStringList& arguments, const std::function<void()>& inChild = {},
                const QString& program = QStringLiteral(TANDOLO_TEST_BILDER)) const {
        QProcess process;
        process.setProcessEnvironment(environment_);
        process.setWorkingDirectory(temp_.path());
        if (inChild) {
            process.setChildProcessModifier(inChild);
        }
        process.start(program, arguments);
        // A hung or crashed run is recorded as a failure, and whatever output it produced is still
        // returned.
        EXPECT_TRUE(process.waitForFinished(60000)) << "did not finish";
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "crashed";
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Pixel 40, 40 is the middle of an 80 x 80 picture; a missing or unreadable picture gives 0,
    // which is far from every test colour.
    QRgb Middle(const QString& picture) const {
        const QImage image = test::ReadWrittenPicture(Path(picture));
        return image.isNull() ? 0 : image.pixel(40, 40);
    }

    QProcessEnvironment environment_;
};

constexpr QRgb Red = qRgb(220, 30, 30);
constexpr QRgb Green = qRgb(30, 200, 30);
constexpr QRgb Blue = qRgb(30, 30, 220);

// The blue photo's name starts with a dash and comes after "--", so it must be taken as a photo
// and not an option; the order gives places a, b and c.
TEST_F(CommandLine, ConvertsThePhotosInTheOrderGiven) {
    const QStringList photos = {Photo("rot.png", Solid(Red)),
                                Photo("gruen.jpg", Solid(Green, {300, 200}), "jpeg"),
                                Photo("-blau.png", Solid(Blue))};
    const Outcome outcome = Run({"-o", "Ziel", photos[0], photos[1], "--", photos[2]});
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.err, QString());
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("gruen.jpg → Ziel/Pictureb.bmp")))
        << outcome.out.toStdString();
    EXPECT_LE(test::ColourDistance(Middle("Ziel/Picturea.bmp"), Red), 2);
    // The green photo is JPEG, which is lossy, hence the wider tolerance than for the PNG ones.
    EXPECT_LE(test::ColourDistance(Middle("Ziel/Pictureb.bmp"), Green), 8);
    EXPECT_LE(test::ColourDistance(Middle("Ziel/Picturec.bmp"), Blue), 2);
    // Beside the pictures, which photo each came from, for cutting it again.
    EXPECT_EQ(QDir(Path("Ziel")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".tandolo-fotos.json", "Picturea.bmp", "Pictureb.bmp", "Picturec.bmp"}));
}

// Without -o the target is Tandolo inside the pictures folder that SetUp's user-dirs.dirs names.
TEST_F(CommandLine, SavesIntoTandoloInTheUsersPicturesFolderByDefault) {
    const Outcome outcome = Run({Photo("rot.png", Solid(Red))});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_LE(test::ColourDistance(Middle("home/Bilder/Tandolo/Picturea.bmp"), Red), 2);
}

// Place b already holds green; the damaged photo keeps place b, so the blue photo lands on c and
// the missing fourth photo leaves d unwritten.
TEST_F(CommandLine, ABadPhotoKeepsItsPlaceAndTheOthersAreStillSaved) {
    ASSERT_EQ(WritePicture(Solid(Green, {80, 80}), Path("Ziel"), 2), QString());
    const QByteArray old = test::ReadFile(Path("Ziel/Pictureb.bmp"));
    test::WriteFile(Path("kaputt.jpg"), "kein Bild");

    const Outcome outcome = Run({"-o", "Ziel", Photo("rot.png", Solid(Red)), "kaputt.jpg",
                                 Photo("blau.png", Solid(Blue)), "weg.png"});
    // Exit code 1 means some photos failed while the rest were saved, unlike 2 for a wrong call.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("„kaputt.jpg“ ist kein lesbares Bild.")));
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("„weg.png“ wurde nicht gefunden.")));
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("2 von 4 Fotos wurden nicht gespeichert.")))
        << outcome.err.toStdString();
    EXPECT_LE(test::ColourDistance(Middle("Ziel/Picturea.bmp"), Red), 2);
    EXPECT_EQ(test::ReadFile(Path("Ziel/Pictureb.bmp")), old);
    EXPECT_LE(test::ColourDistance(Middle("Ziel/Picturec.bmp"), Blue), 2);
    EXPECT_FALSE(QFileInfo::exists(Path("Ziel/Pictured.bmp")));
}

// 27 photos are one more than the 26 places; the check comes before any writing, so the target
// folder must not even be created.
TEST_F(CommandLine, MoreThanTwentySixPhotosAreRefusedBeforeAnythingIsWritten) {
    QStringList arguments = {"-o", "Ziel"};
    for (int i = 0; i < 27; ++i) {
        arguments += Photo(QStringLiteral("foto%1.png").arg(i), Solid(Red, {8, 8}));
    }
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("27 Fotos angegeben, es passen aber "
                                                    "höchstens 26")))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("Ziel")));
}

// The folder holds IMG_01 to IMG_36: room r is written as IMG_(r + 2) with two digits, so rooms 2
// to 34 fill IMG_04 to IMG_36, giving 36 photos.
TEST_F(CommandLine, AFolderFillsEveryPlaceGoingOnPastThePhotosRefused) {
    MakeFolder("Kamera/Urlaub");
    // A damaged photo and a second of the same scene come early; more photos
    // than places follow, and a sub-folder's photo is not the folder's.
    test::WriteFile(Path("Kamera/IMG_01.jpg"), "kaputt");
    Snap("Kamera/IMG_02.jpg", test::ChildInRoom(1));
    Snap("Kamera/IMG_03.jpg", test::AMomentLater(test::ChildInRoom(1)));
    for (int room = 2; room <= 34; ++room) {
        Snap(QStringLiteral("Kamera/IMG_%1.jpg").arg(room + 2, 2, 10, QChar(u'0')),
             test::ChildInRoom(room));
    }
    Snap("Kamera/Urlaub/strand.jpg", test::ChildInRoom(31));
    constexpr int Photos = 36;

    const Outcome outcome = Run({"-o", "Ziel", "Kamera"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    // Every place a to z, each from a photo of the folder, in the order of
    // their names.
    const QStringList made = outcome.out.split(u'\n', Qt::SkipEmptyParts);
    // Each saved photo prints one line to standard output, so exactly 26 lines means every place a
    // to z was filled.
    ASSERT_EQ(made.size(), 26) << outcome.out.toStdString();
    EXPECT_EQ(made.front(), "Kamera/IMG_02.jpg → Ziel/Picturea.bmp");
    EXPECT_TRUE(made.back().endsWith("→ Ziel/Picturez.bmp"));
    EXPECT_FALSE(outcome.out.contains("strand.jpg"));
    EXPECT_EQ(QDir(Path("Ziel")).entryList({"Picture?.bmp"}, QDir::Files).size(), 26);

    // The real problems, then one line for the photos left over.
    const QStringList said = outcome.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(said.size(), 3) << outcome.err.toStdString();
    EXPECT_EQ(said[0], "tandolo-bilder: „IMG_01.jpg“ ist kein lesbares Bild.");
    EXPECT_EQ(said[1], "tandolo-bilder: „IMG_03.jpg“ sieht aus wie das Bild auf Platz a.");
    // Every error line but the last names a refused photo; with two refused, 36 − 26 − 2 = 8
    // photos are left over.
    const auto refused = static_cast<int>(said.size()) - 1;
    EXPECT_EQ(said.back(), "tandolo-bilder: " + LeftOverText(Photos - 26 - refused));
    EXPECT_FALSE(outcome.err.contains("kein Platz"));
}

// A photo lying only in a sub-folder does not count, so the folder has none and no target is
// created.
TEST_F(CommandLine, AFolderWithoutPhotosWritesNothing) {
    MakeFolder("leer/Unterordner");
    Photo("leer/Unterordner/rot.png", Solid(Red));
    const Outcome outcome = Run({"-o", "Ziel", "leer"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, QStringLiteral("tandolo-bilder: Im Ordner „leer“ liegen keine Fotos.\n"
                                          "tandolo-bilder: Nichts wurde gespeichert.\n"));
    EXPECT_FALSE(QFileInfo::exists(Path("Ziel")));
}

// The test itself holds the lock on Ziel, standing in for an open window.
TEST_F(CommandLine, WritesNothingWhileAnotherMakerHoldsTheFolder) {
    const QString photo = Photo("rot.png", Solid(Red));
    {
        const FolderLock window(Path("Ziel"));
        ASSERT_TRUE(window.Held());
        const Outcome outcome = Run({"-o", "Ziel", photo});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.err.contains("schon in einem anderen Fenster"))
            << outcome.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(Path("Ziel/Picturea.bmp")));
    }
    // Once the other one is gone, this one may.
    EXPECT_EQ(Run({"-o", "Ziel", photo}).exitCode, 0);
    EXPECT_TRUE(QFileInfo::exists(Path("Ziel/Picturea.bmp")));
}

// Picture b is given for place a and a for b; the exact colours show both were read before either
// was overwritten.
TEST_F(CommandLine, ReadsPhotosInTheTargetFolderBeforeOverwritingThem) {
    ASSERT_EQ(WritePicture(Solid(Red, {80, 80}), Path("Ziel"), 1), QString());
    ASSERT_EQ(WritePicture(Solid(Blue, {80, 80}), Path("Ziel"), 2), QString());
    const Outcome outcome = Run({"-o", "Ziel", "Ziel/Pictureb.bmp", "Ziel/Picturea.bmp"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(Middle("Ziel/Picturea.bmp"), Blue);
    EXPECT_EQ(Middle("Ziel/Pictureb.bmp"), Red);
}

// out and err are the expected starts of the streams; an empty string means that stream must stay
// empty.
struct CallCase {
    const char* name;
    QStringList arguments; // "rot.png" is a photo
    int exitCode;
    const char* out;
    const char* err;
};

// Every row ends with code 0 or 2, and none may create Ziel or the default folder; rows whose err
// lacks a newline are compared only as far as it goes.
const CallCase CallCases[] = {
    {"help", {"--help"}, 0, "Aufruf: tandolo-bilder [-o ORDNER] FOTO...\n", ""},
    {"helpBeforePhotos", {"-h", "rot.png"}, 0, "Aufruf: tandolo-bilder [-o ORDNER] FOTO...\n", ""},
    {"unknownOption", {"-x", "rot.png"}, 2, "", "tandolo-bilder: Unbekannte Option „-x“.\n"},
    {"unknownLongOption",
     {"--ordner=Ziel", "rot.png"},
     2,
     "",
     "tandolo-bilder: Unbekannte Option „--ordner=Ziel“.\n"},
    {"folderMissing", {"rot.png", "-o"}, 2, "", "tandolo-bilder: Nach -o fehlt der Ordner.\n"},
    {"folderTwice",
     {"-o", "Ziel", "-o", "Ziel", "rot.png"},
     2,
     "",
     "tandolo-bilder: -o darf nur einmal angegeben werden.\n"},
    {"noPhotos", {"-o", "Ziel"}, 2, "", "tandolo-bilder: Keine Fotos angegeben.\n"},
    {"playWithPhotos",
     {"--spielen", "rot.png"},
     2,
     "",
     "tandolo-bilder: --spielen steht allein, ohne Fotos und andere Angaben: "
     "tandolo-bilder --spielen\n"},
    {"emptyArgument",
     {"-o", "Ziel", ""},
     2,
     "",
     "tandolo-bilder: Ein leeres Argument ist kein Foto.\n"},
    {"folderIsAFile",
     {"-o", "rot.png", "rot.png"},
     2,
     "",
     "tandolo-bilder: „rot.png“ ist kein Ordner.\n"},
    {"nameWithoutPlace",
     {"-o", "Ziel", "--name"},
     2,
     "",
     "tandolo-bilder: Nach --name fehlt der Platz: ein Buchstabe von a bis z"},
    {"nameOfNoPlace",
     {"-o", "Ziel", "--name", "ä", "rot.png"},
     2,
     "",
     "tandolo-bilder: Nach --name fehlt der Platz"},
    {"nameOfTheBack",
     {"-o", "Ziel", "--name", "0", "rot.png"},
     2,
     "",
     "tandolo-bilder: Nach --name fehlt der Platz"},
    {"nameTwice",
     {"-o", "Ziel", "--name", "a", "--name", "b", "rot.png"},
     2,
     "",
     "tandolo-bilder: --name darf nur einmal angegeben werden.\n"},
    {"nameWithTwoRecordings",
     {"-o", "Ziel", "--name", "a", "rot.png", "rot.png"},
     2,
     "",
     "tandolo-bilder: Nach --name PLATZ steht höchstens eine Aufnahme.\n"},
    {"nameIntoAFile",
     {"-o", "rot.png", "--name", "a", "rot.png"},
     2,
     "",
     "tandolo-bilder: „rot.png“ ist kein Ordner.\n"},
    {"nameAndCards",
     {"--karten", "karten.pdf", "--name", "a"},
     2,
     "",
     "tandolo-bilder: --karten und --name gehören in zwei Aufrufe.\n"},
    {"cardsWithPhotos",
     {"--karten", "karten.pdf", "rot.png"},
     2,
     "",
     "tandolo-bilder: --karten macht Karten aus den Bildern des Ordners, ohne Fotos: "
     "tandolo-bilder [-o ORDNER] --karten DATEI.pdf\n"},
    {"cardsWithoutFile",
     {"--karten"},
     2,
     "",
     "tandolo-bilder: Nach --karten fehlt die PDF-Datei.\n"},
    {"cardsTwice",
     {"--karten", "a.pdf", "--karten", "b.pdf"},
     2,
     "",
     "tandolo-bilder: --karten darf nur einmal angegeben werden.\n"},
    {"cardsFromNoFolder",
     {"-o", "Ziel", "--karten", "karten.pdf"},
     2,
     "",
     "tandolo-bilder: Den Ordner „Ziel“ gibt es nicht.\n"},
    {"cardsFromAFile",
     {"-o", "rot.png", "--karten", "karten.pdf"},
     2,
     "",
     "tandolo-bilder: „rot.png“ ist kein Ordner.\n"},
};

// The parameter rows share the CommandLine fixture, so each has its own temporary folder and
// environment.
class Call : public CommandLine, public ::testing::WithParamInterface<CallCase> {};

TEST_P(Call, SaysHowToCallItOrRefusesAWrongCall) {
    const CallCase& c = GetParam();
    // rot.png exists in every row, so the rows that use it as a folder meet a real file.
    Photo("rot.png", Solid(Red));
    const Outcome outcome = Run(c.arguments);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // Only the start: the help goes on, and a wrong call adds a hint.
    EXPECT_EQ(outcome.out.left(QString::fromUtf8(c.out).size()), QString::fromUtf8(c.out));
    EXPECT_EQ(outcome.err.left(QString::fromUtf8(c.err).size()), QString::fromUtf8(c.err));
    // A call that should print nothing must print nothing at all, not just something beyond the
    // checked start.
    EXPECT_EQ(outcome.out.isEmpty(), *c.out == 0);
    EXPECT_EQ(outcome.err.isEmpty(), *c.err == 0);
    // Every refused call points to the help.
    if (c.exitCode == 2) {
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("tandolo-bilder --help")));
    }
    EXPECT_FALSE(QFileInfo::exists(Path("Ziel")));
    EXPECT_FALSE(QFileInfo::exists(Path("home/Bilder")));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, Call, ::testing::ValuesIn(CallCases),
                         [](const ::testing::TestParamInfo<CallCase>& row) {
                             return std::string(row.param.name);
                         });

using test::AMomentLater;
using test::ChildInRoom;

// Place b holds green beforehand; a run into Flur turns a photo of room 9 into a picture, copied
// into Ziel as the back, Picture0.bmp.
TEST_F(CommandLine, APhotoThatLooksLikeAnotherPlaceKeepsTheOldPictureOfItsLetter) {
    ASSERT_EQ(WritePicture(Solid(Green, {80, 80}), Path("Ziel"), 2), QString());
    const QByteArray oldB = test::ReadFile(Path("Ziel/Pictureb.bmp"));
    // The back, made by the maker from a photo elsewhere and put there by hand.
    ASSERT_EQ(Run({"-o", "Flur", Snap("flur.jpg", ChildInRoom(9))}).exitCode, 0);
    ASSERT_TRUE(QFile::copy(Path("Flur/Picturea.bmp"), Path("Ziel/Picture0.bmp")));

    // Kitchen takes a; its moment-later twin looks like a and is refused, keeping b; the second
    // hall photo looks like the back and keeps c; the garden takes d.
    const Outcome outcome = Run({"-o", "Ziel", Snap("kueche.jpg", ChildInRoom(3)),
                                 Snap("kueche-gleich-danach.jpg", AMomentLater(ChildInRoom(3))),
                                 Snap("flur-nochmal.jpg", AMomentLater(ChildInRoom(9))),
                                 Snap("garten.jpg", ChildInRoom(7))});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              QStringLiteral("tandolo-bilder: „kueche-gleich-danach.jpg“ sieht aus wie das Bild "
                             "auf Platz a.\n"
                             "tandolo-bilder: „flur-nochmal.jpg“ sieht aus wie die Rückseite.\n"
                             "tandolo-bilder: 2 von 4 Fotos wurden nicht gespeichert.\n"));
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("garten.jpg → Ziel/Pictured.bmp")));
    // The refused photo's place b keeps its old picture byte for byte, and place c, which had
    // none, still has none.
    EXPECT_EQ(test::ReadFile(Path("Ziel/Pictureb.bmp")), oldB);
    EXPECT_EQ(QDir(Path("Ziel")).entryList(QDir::Files | QDir::Hidden),
              QStringList({".tandolo-fotos.json", "Picture0.bmp", "Picturea.bmp", "Pictureb.bmp",
                           "Pictured.bmp"}));
}

// The second run swaps the order, so each photo is compared with a picture that this same run
// replaces.
TEST_F(CommandLine, PhotosGivenAgainInAnotherOrderAreNoLookAlikes) {
    // Each photo's old picture is about to go when it is compared.
    const QString kitchen = Snap("kueche.jpg", ChildInRoom(3));
    const QString garden = Snap("garten.jpg", ChildInRoom(7));
    EXPECT_EQ(Run({"-o", "Ziel", kitchen, garden}).exitCode, 0);
    const Outcome again = Run({"-o", "Ziel", garden, kitchen});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.err, QString());
}

// The same kitchen picture is copied to d and e by hand; the new photo takes place a, and the
// warning names places 4 and 5.
TEST_F(CommandLine, PicturesThatLookAlikeInTheFolderAreNamed) {
    ASSERT_EQ(Run({"-o", "Hand", Snap("kueche.jpg", ChildInRoom(3))}).exitCode, 0);
    ASSERT_TRUE(QDir().mkpath(Path("Ziel")));
    for (const char* copy : {"Ziel/Pictured.bmp", "Ziel/Picturee.bmp"}) {
        ASSERT_TRUE(QFile::copy(Path("Hand/Picturea.bmp"), Path(copy)));
    }
    const Outcome outcome = Run({"-o", "Ziel", Snap("garten.jpg", ChildInRoom(7))});
    // The look-alike warning does not count as a failure, so the exit code stays 0.
    EXPECT_EQ(outcome.exitCode, 0) << "the photo was saved";
    EXPECT_EQ(outcome.err,
              QStringLiteral("tandolo-bilder: Achtung: %1\n").arg(PlacesLookAlikeText(4, 5)));
    EXPECT_TRUE(outcome.err.contains(QStringLiteral("Platz d und Platz e")));
}

// Without arguments the program wants its window; with no DISPLAY and with DISPLAY set, the
// outcome is the same message and exit code 1.
TEST_F(CommandLine, WithoutADisplayTheWindowSaysSoInGermanAndEndsWithOne) {
    const QString message = QStringLiteral("tandolo-bilder: %1\n").arg(NoDisplayText());
    for (const char* display : {"", ":97"}) {
        SCOPED_TRACE(display);
        if (*display != 0) {
            environment_.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        }
        const Outcome outcome = Run({});
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, message);
        EXPECT_EQ(outcome.out, QString());
    }
}

// Root ignores file permissions, so the test has to become the user nobody, and it skips if that
// user cannot run the program.
TEST_F(CommandLine, AFolderWithoutWritePermissionIsNamed) {
    if (::geteuid() == 0 && !test::EveryoneMayRun(TANDOLO_TEST_BILDER)) {
        GTEST_SKIP() << "run as root, and the user nobody may not run " << TANDOLO_TEST_BILDER
                     << "; the window's test of the same words still runs";
    }
    // Open to everyone, the folder itself read-only.
    ASSERT_EQ(::chmod(QFile::encodeName(temp_.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(Path("Ziel")));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Ziel")).constData(), 0555), 0);
    const Outcome outcome =
        Run({"-o", "Ziel", Photo("rot.png", Solid(Red))}, test::BecomeOrdinaryUser);
    EXPECT_EQ(outcome.exitCode, 1);
    // The error for the picture comes first, then a summary for the single photo given.
    EXPECT_EQ(outcome.err,
              QStringLiteral("tandolo-bilder: „Ziel/Picturea.bmp“ wurde nicht gespeichert: Für den "
                             "Ordner „Ziel“ fehlt das Schreibrecht.\n"
                             "tandolo-bilder: Das Foto wurde nicht gespeichert.\n"));
    ::chmod(QFile::encodeName(Path("Ziel")).constData(), 0755);
}

// The first run records rot.png as place a's photo; deleting it makes the card PDF fall back to
// the small picture and say so.
TEST_F(CommandLine, CardsComeFromTheFolderAndNameTheCardsWhosePhotoIsGone) {
    ASSERT_EQ(Run({"-o", "Ziel", Photo("rot.png", Solid(Red))}).exitCode, 0);
    ASSERT_TRUE(QFile::remove(Path("rot.png")));
    const Outcome outcome = Run({"-o", "Ziel", "--karten", "Ziel/karten.pdf"});
    EXPECT_EQ(outcome.exitCode, 0);
    // Six pages: five of cards and one of backs.
    EXPECT_EQ(outcome.out, QStringLiteral("Karten gespeichert: „Ziel/karten.pdf“ (6 Seiten).\n"));
    EXPECT_EQ(outcome.err, QStringLiteral("tandolo-bilder: Die Karten von Platz a kommen aus dem "
                                          "kleinen Bild: „rot.png“ wurde nicht gefunden.\n"));
    EXPECT_TRUE(test::ReadFile(Path("Ziel/karten.pdf")).startsWith("%PDF-"));
    // Without -o: the own-pictures folder, which need not exist yet.
    const Outcome byDefault = Run({"--karten", "karten.pdf"});
    EXPECT_EQ(byDefault.exitCode, 0) << byDefault.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(Path("karten.pdf")));
    EXPECT_FALSE(QFileInfo::exists(Path("home/Bilder/Tandolo")));
}

// Ziel is read-only for the ordinary user, so no PDF and no temporary file may remain in it.
TEST_F(CommandLine, CardsIntoAReadOnlyFolderLeaveNoPdfAndSayWhy) {
    if (::geteuid() == 0 && !test::EveryoneMayRun(TANDOLO_TEST_BILDER)) {
        GTEST_SKIP() << "run as root, and the user nobody may not run " << TANDOLO_TEST_BILDER;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(temp_.path()).constData(), 0755), 0);
    ASSERT_TRUE(QDir().mkpath(Path("Ziel")));
    ASSERT_EQ(::chmod(QFile::encodeName(Path("Ziel")).constData(), 0555), 0);
    const Outcome outcome = Run({"--karten", "Ziel/karten.pdf"}, test::BecomeOrdinaryUser);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.out, QString());
    EXPECT_EQ(outcome.err,
              QStringLiteral("tandolo-bilder: „Ziel/karten.pdf“ wurde nicht gespeichert: Für den "
                             "Ordner „Ziel“ fehlt das Schreibrecht.\n"));
    EXPECT_TRUE(
        QDir(Path("Ziel"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    ::chmod(QFile::encodeName(Path("Ziel")).constData(), 0755);
}

// A real full disk: a small memory file system, mounted in a namespace of
// the test's own where the system lets an ordinary user have one.
TEST_F(CommandLine, AFullDiskIsNamedAndThePicturesThatFitAreKept) {
    // unshare gives the run a user namespace mapped to root and a mount namespace of its own, so a
    // small tmpfs can cover Ziel.
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty()) {
        GTEST_SKIP() << "no unshare";
    }
    ASSERT_TRUE(QDir().mkpath(Path("Ziel")));
    // Room for one picture of 19 kB, not for a second one beside it.
    const QString script =
        QStringLiteral("mount -t tmpfs -o size=24k tandolo \"$1\" || exit 77; dir=$1; shift; "
                       "\"$@\"; status=$?; ls -A \"$dir\"; exit $status");
    // sh becomes $0, so $1 is Ziel's path and the maker with its arguments follows; the relative
    // "Ziel" matches because Run starts in the temporary folder.
    const Outcome outcome = Run({"--user", "--map-root-user", "--mount", "sh", "-c", script, "sh",
                                 Path("Ziel"), QStringLiteral(TANDOLO_TEST_BILDER), "-o", "Ziel",
                                 Photo("rot.png", Solid(Red)), Photo("blau.png", Solid(Blue))},
                                {}, unshare);
    // Exit 77 or an error from unshare itself means the system allows no such namespace, so the
    // test is skipped rather than failed.
    if (outcome.exitCode == 77 || outcome.err.contains(QStringLiteral("unshare:"))) {
        GTEST_SKIP() << "no namespace with a mount of its own: " << outcome.err.toStdString();
    }
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              QStringLiteral("tandolo-bilder: „Ziel/Pictureb.bmp“ wurde nicht "
                             "gespeichert: Auf dem Datenträger ist kein Platz mehr.\n"
                             "tandolo-bilder: 1 von 2 Fotos wurde nicht gespeichert.\n"));
    // The note of the picture's photo is small enough to fit still.
    EXPECT_EQ(outcome.out,
              QStringLiteral("rot.png → Ziel/Picturea.bmp\n.tandolo-fotos.json\nPicturea.bmp\n"))
        << "no temporary file is left";
}

// A voice memo given for a place: its name saved beside the pictures, cut
// and levelled; the place's picture untouched.
TEST_F(CommandLine, SavesAMemoAsThePlacesNameBesideItsPicture) {
    // Place c's picture exists beforehand so the test can show that giving a name leaves it
    // unchanged.
    ASSERT_EQ(WritePicture(Solid(Green, {80, 80}), Path("Ziel"), 3), QString());
    const QByteArray picture = test::ReadFile(Path("Ziel/Picturec.bmp"));
    // A stereo 44.1 kHz FLAC recording, so the saved name must have been converted as well as cut
    // and levelled.
    ASSERT_TRUE(test::WriteMemo(Path("Oma.flac").toStdString(),
                                test::Recording(1.0, 0.7, 1.5, -30.0, 44100), 44100, 2,
                                SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    const Outcome outcome = Run({"-o", "Ziel", "--name", "c", "Oma.flac"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.err, QString());
    EXPECT_TRUE(outcome.out.contains(QStringLiteral("Oma.flac → Ziel/Picturec.wav")))
        << outcome.out.toStdString();
    const NameSound name = ReadNameFile(Path("Ziel/Picturec.wav").toStdString());
    ASSERT_TRUE(name.Ok()) << name.problem;
    // The saved length is its sample count divided by the name sample rate, expected within 0.3 s
    // of 0.7 s.
    EXPECT_NEAR(static_cast<double>(name.samples.size()) / NameSampleRate, 0.7, 0.3);
    const test::Loudness loudness = test::MeasureLoudness(name.samples);
    EXPECT_NEAR(loudness.integrated, -19.0, 1.5);
    EXPECT_LE(loudness.truePeak, -1.0);
    EXPECT_EQ(test::ReadFile(Path("Ziel/Picturec.bmp")), picture);
    // Only the picture and its name are in the folder; a memo writes no note of photos.
    EXPECT_EQ(QDir(Path("Ziel")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Picturec.bmp", "Picturec.wav"}));
}

// A memo refused leaves the place's name as it was, and says why, naming it.
TEST_F(CommandLine, ARefusedMemoWritesNothingAndSaysWhyNamingIt) {
    // An existing name of 4800 samples at level 1000; its bytes must survive each refused memo.
    const std::vector<std::int16_t> old(4800, 1000);
    MakeFolder("Ziel");
    ASSERT_EQ(WriteNameFile(Path("Ziel/Picturea.wav").toStdString(), old), 0);
    const QByteArray before = test::ReadFile(Path("Ziel/Picturea.wav"));
    ASSERT_TRUE(test::WriteMemo(Path("lang.wav").toStdString(),
                                test::Recording(0.2, 2.5, 0.2, -20.0, 48000), 48000, 1,
                                SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    ASSERT_TRUE(test::WriteMemo(Path("kaputt.wav").toStdString(),
                                test::Recording(0.2, 1.0, 0.2, -20.0, 48000), 48000, 1,
                                SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    // Cutting the file to a third of its size leaves a WAV whose data ends early.
    QFile damaged(Path("kaputt.wav"));
    ASSERT_TRUE(damaged.resize(damaged.size() / 3));
    const struct {
        const char* memo;
        const char* said;
    } memos[] = {{"lang.wav", "Das Wort in „lang.wav“ dauert"},
                 {"kaputt.wav", "„kaputt.wav“ ist beschädigt oder unvollständig."},
                 {"fehlt.mp3", "„fehlt.mp3“ wurde nicht gefunden."}};
    // The three memos are refused for different reasons: one too long, one cut short, one missing.
    for (const auto& memo : memos) {
        const Outcome outcome = Run({"-o", "Ziel", "--name", "a", memo.memo});
        EXPECT_EQ(outcome.exitCode, 1) << memo.memo;
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("tandolo-bilder: ") +
                                           QString::fromUtf8(memo.said)))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("Nichts wurde gespeichert.")));
        EXPECT_EQ(test::ReadFile(Path("Ziel/Picturea.wav")), before) << memo.memo;
        EXPECT_EQ(QDir(Path("Ziel")).entryList(QDir::Files | QDir::Hidden),
                  QStringList({"Picturea.wav"}));
    }
}

} // namespace
} // namespace tandolo
