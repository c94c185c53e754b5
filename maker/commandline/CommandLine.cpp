/*
 * Runs the maker without a window. ParseCall turns the arguments into a MakerCall. RunCommandLine
 * checks the call and dispatches to help, the cards PDF, a spoken name, or photo conversion. Photo
 * conversion picks the target folder, takes its lock and feeds the photos through a PhotoIntake
 * whose keeper writes each taken picture into the folder. The intake's PhotoTaken signal prints or
 * complains and collects what was written, which RememberPhotos then notes beside the pictures.
 * Results go to stdout and problems to stderr, and the exit status is 0, 1 or 2.
 */
#include "maker/commandline/CommandLine.h"

#include "maker/cards/CardSheet.h"
#include "maker/cards/CardSources.h"
#include "maker/cards/CardsPdf.h"
#include "maker/commandline/PhotosApart.h"
#include "maker/intake/PhotoIntake.h"
#include "maker/looks/FairBoard.h"
#include "maker/microphone/Microphone.h"
#include "maker/names/MemoImport.h"
#include "maker/photos/PhotoFolder.h"
#include "maker/picture/PhotoConversion.h"
#include "maker/places/FolderLock.h"
#include "maker/places/PictureSources.h"
#include "maker/places/PlaceEdits.h"
#include "maker/places/PlaceFilling.h"
#include "maker/wording/Messages.h"
#include "maker/wording/NameMessages.h"
#include "names/NamePlaces.h"
#include "names/NameWriter.h"
#include "picturefiles/FileErrorText.h"
#include "picturefiles/OwnPicturesFolder.h"
#include "picturefiles/PictureLoader.h"
#include "picturefiles/PicturePlaces.h"
#include "picturefiles/PictureWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace tandolo {

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitWrongCall = 2;
// Places from FirstMotifPlace up to PlaceCount. This is the limit for a list of photo files, and
// Help quotes it.
constexpr int MotifPlaces = PlaceCount - FirstMotifPlace;

void Print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    // Keeps the lines of both streams in order when they share a terminal.
    std::fflush(stream);
}

// Every problem is prefixed with the program's name and goes to stderr.
void Complain(const QString& problem) {
    Print(stderr, QStringLiteral("tandolo-bilder: %1\n").arg(problem));
}

// A wrong call also points to the help and always gives exit status 2.
int WrongCall(const QString& problem) {
    Complain(problem);
    Print(stderr, QStringLiteral("Hilfe: tandolo-bilder --help\n"));
    return ExitWrongCall;
}

// The text is filled with the number of motif places, the own-pictures folder (or a note that none
// is known) and the photo name patterns joined by spaces.
QString Help() {
    const QString folder = OwnPicturesFolder();
    return QStringLiteral(
               "Aufruf: tandolo-bilder [-o ORDNER] FOTO...\n"
               "        tandolo-bilder [-o ORDNER] FOTO-ORDNER...\n"
               "        tandolo-bilder [-o ORDNER] --karten DATEI.pdf\n"
               "        tandolo-bilder [-o ORDNER] --name PLATZ [AUFNAHME]\n"
               "\n"
               "Macht aus Fotos eigene Bilder für Tandolo. Jedes Foto wird nach seiner\n"
               "EXIF-Angabe aufgerichtet, auf das größte Quadrat in seiner Mitte\n"
               "zugeschnitten und auf 80 × 80 Pixel gebracht; durchsichtige Stellen werden\n"
               "weiß. Das erste Foto wird zu Picturea.bmp, das zweite zu Pictureb.bmp und\n"
               "so weiter, höchstens %1 Fotos. Ein Foto, das sich nicht umwandeln lässt\n"
               "oder einem anderen Bild im Ordner (oder des Spiels) zum Verwechseln\n"
               "ähnlich sieht, lässt seinen Buchstaben aus; dort bleibt das bisherige Bild.\n"
               "\n"
               "Ein Ordner gibt die Fotos in ihm (nicht in seinen Unterordnern), nach ihren\n"
               "Namen geordnet. Sie füllen die Plätze a bis z der Reihe nach; für ein Foto,\n"
               "das nicht geht, kommt das nächste. Übrige Fotos werden nur gezählt.\n"
               "\n"
               "Mit --karten werden die Bilder des Ordners zu Karten zum Ausdrucken: ein\n"
               "PDF mit jedem Motiv zweimal als Karte von 5 × 5 cm, mit Schnittlinien\n"
               "(12 auf einer A4-Seite, US Letter, wo die Spracheinstellung es nutzt), und\n"
               "einer letzten Seite mit den Rückseiten. Sie wird auf die Rückseite jedes\n"
               "Kartenblatts gedruckt (beidseitig, an der langen Kante gewendet). Eigene\n"
               "Bilder kommen aus ihrem Foto mit dem gewählten Ausschnitt, die Bilder des\n"
               "Spiels werden neu gezeichnet, andere Bilder in ganzen Pixeln vergrößert.\n"
               "Ist ein Foto nicht mehr lesbar, kommen seine Karten aus dem kleinen Bild.\n"
               "\n"
               "Mit --name bekommt der Platz PLATZ (a bis z) einen gesprochenen Namen, den\n"
               "das Spiel sagt, wenn das Paar gefunden ist: aus der Sprachaufnahme AUFNAHME\n"
               "(WAV, FLAC, Ogg Vorbis, Ogg Opus, MP3 oder M4A) oder, ohne sie, vom Mikrofon\n"
               "aufgenommen, bis das Wort zu Ende ist (höchstens 4 Sekunden). Die Stille davor\n"
               "und danach wird abgeschnitten und die Lautstärke an die anderen Namen\n"
               "angeglichen; das Wort darf höchstens 1,8 Sekunden dauern. Der Name wird als\n"
               "Picturea.wav bis Picturez.wav neben den Bildern gespeichert.\n"
               "\n"
               "  -o ORDNER    in diesen Ordner speichern, aus ihm die Karten machen\n"
               "               (sonst: %2)\n"
               "  --karten DATEI.pdf\n"
               "               die Karten zum Ausdrucken als PDF speichern\n"
               "  --name PLATZ dem Platz PLATZ (a bis z) einen Namen geben\n"
               "  -h, --help   diese Hilfe zeigen\n"
               "  --spielen    Tandolo im Ordner der eigenen Bilder starten, sonst in dem\n"
               "               mitgelieferten (so startet es der Menüeintrag des Spiels)\n"
               "\n"
               "Fotos: %3\n"
               "Ohne Argumente öffnet sich das Fenster zum Auswählen der Fotos. Dort bekommt\n"
               "der angeklickte Platz seinen Namen: mit „Name aufnehmen“ (antippen und\n"
               "sprechen oder gedrückt halten) oder aus einer Sprachnachricht (wählen oder\n"
               "auf den Platz ziehen); „Anhören“ spielt ihn, „Namen entfernen“ nimmt ihn weg.\n"
               "\n"
               "Rückgabewert: 0, wenn alle Fotos gespeichert wurden (bei einem Ordner: wenn\n"
               "jeder Platz ein Foto bekam oder keines fehlschlug; bei --karten: wenn das\n"
               "PDF gespeichert wurde; bei --name: wenn der Name gespeichert wurde); 1, wenn\n"
               "eines oder mehrere nicht; 2 bei falschem Aufruf.\n")
        .arg(MotifPlaces)
        .arg(folder.isEmpty() ? QStringLiteral("kein Bilder-Ordner bekannt") : folder)
        .arg(PhotoNamePatterns().join(u' '));
}

// Notes beside the pictures which photo each new one was made from, so the
// window offers to cut it again; the others keep what was noted for them.
void RememberPhotos(const QString& folder, const std::vector<std::pair<int, QString>>& written) {
    // With nothing written, the sources file is neither read nor rewritten.
    if (written.empty()) {
        return;
    }
    PictureSources sources = ReadPictureSources(folder);
    for (const auto& [place, photo] : written) {
        // The absolute path keeps the note valid whatever the working directory is. The crop is a
        // default PhotoCrop, and places not in written keep what was read.
        sources[static_cast<std::size_t>(place)] = {QFileInfo(photo).absoluteFilePath(),
                                                    PhotoCrop{}};
    }
    WritePictureSources(folder, sources);
}

// The folder's pictures as cards in a PDF. Only reads the folder, so it
// needs no lock: a maker busy with it changes what the next PDF shows.
int WriteCards(const MakerCall& call) {
    const QString folder = call.folder.value_or(OwnPicturesFolder());
    // Only a folder given with -o is checked here; the default folder goes on to ChooseCardSources
    // unchecked.
    if (const QFileInfo source(folder); call.folder && !source.isDir()) {
        return WrongCall(source.exists()
                             ? QStringLiteral("„%1“ ist kein Ordner.").arg(folder)
                             : QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(folder));
    }
    const QString pdf = *call.cards;
    const CardsOutcome outcome = WriteCardsPdf(
        pdf, ChooseCardSources(folder, PictureLoader::DefaultShippedFolder()), DesktopPaper());
    // Cards that fell back to the small picture are reported even when the PDF was saved. They do
    // not change the exit status.
    for (const auto& [place, problem] : outcome.fromPicture) {
        Complain(CardsFromPictureText(place, problem));
    }
    if (!outcome.problem.isEmpty()) {
        Complain(outcome.problem);
        return ExitSomeFailed;
    }
    Print(stdout, CardsSavedText(pdf, outcome.pages) + u'\n');
    return ExitSuccess;
}

// The folder a call writes into, or a wrong call's problem.
std::optional<QString> TargetFolder(const MakerCall& call, QString& problem) {
    // An empty own-pictures folder with no -o is a wrong call. A folder that does not exist yet is
    // accepted; only an existing path that is not a directory is refused.
    const QString folder = call.folder.value_or(OwnPicturesFolder());
    if (folder.isEmpty()) {
        problem = QStringLiteral("Kein Bilder-Ordner bekannt; bitte mit -o einen Ordner angeben.");
        return std::nullopt;
    }
    if (const QFileInfo target(folder); target.exists() && !target.isDir()) {
        problem = QStringLiteral("„%1“ ist kein Ordner.").arg(folder);
        return std::nullopt;
    }
    return folder;
}

// The name of a place from a memo or the microphone, saved beside its
// picture.
int RunNameCommand(const MakerCall& call) {
    // After --name, photos holds the optional recording, so two or more entries are a wrong call.
    if (call.photos.size() > 1) {
        return WrongCall(QStringLiteral("Nach --name PLATZ steht höchstens eine Aufnahme."));
    }
    QString problem;
    const std::optional<QString> folder = TargetFolder(call, problem);
    if (!folder) {
        return WrongCall(problem);
    }
    // Each refusal complains, says that nothing was saved, and gives exit status 1.
    const auto refused = [](const QString& why) {
        Complain(why);
        Complain(QStringLiteral("Nichts wurde gespeichert."));
        return ExitSomeFailed;
    };
    LevelledName name;
    const QString memo = call.photos.isEmpty() ? QString() : call.photos.front();
    if (!memo.isEmpty()) {
        ImportedName imported = ImportMemo(memo);
        if (imported.problem.kind != MemoProblemKind::None) {
            return refused(MemoProblemText(memo, imported.problem));
        }
        name = std::move(imported.name);
    } else {
        // The microphone is checked before the prompt, so the user is never asked to speak into
        // one that cannot record.
        if (const MicrophoneProblem microphone = CheckMicrophone();
            microphone != MicrophoneProblem::None) {
            return refused(MicrophoneProblemText(microphone));
        }
        Print(stdout, QStringLiteral("Bitte jetzt den Namen für %1 sagen …\n")
                          .arg(PlaceName(call.namePlace)));
        const MicrophoneRecording recording = RecordWord();
        if (recording.problem != MicrophoneProblem::None) {
            return refused(MicrophoneProblemText(recording.problem));
        }
        // The levelled recording can still be refused, and that is checked before the folder is
        // locked or anything is written.
        name = LevelName(recording.samples);
        if (name.refusal != NameRefusal::None) {
            return refused(NameRefusalText(QString(), name.refusal, name.seconds));
        }
    }
    // The lock is taken only once the name is ready, so recording or importing does not hold the
    // folder.
    const FolderLock lock(*folder);
    if (!lock.Held()) {
        return refused(lock.Problem());
    }
    const QString target =
        QDir(*folder).filePath(QString::fromStdString(NameFileName(call.namePlace)));
    // Creates the folder that TargetFolder allowed to be missing. Failure is refused like any
    // other problem.
    if (!QDir().mkpath(*folder)) {
        return refused(QStringLiteral("Der Ordner „%1“ lässt sich nicht anlegen.")
                           .arg(QDir::toNativeSeparators(*folder)));
    }
    if (const int error = WriteNameFile(QFile::encodeName(target).toStdString(), name.samples);
        error != 0) {
        return refused(QStringLiteral("„%1“ wurde nicht gespeichert: %2")
                           .arg(QDir::toNativeSeparators(target), FileErrorText(error, *folder)));
    }
    Print(stdout, QStringLiteral("%1 → %2\n")
                      .arg(memo.isEmpty() ? QStringLiteral("Mikrofon") : memo, target));
    return ExitSuccess;
}

} // namespace

// No arguments means the window. --spielen counts only as the sole argument. Otherwise each
// argument is read in order, and the first problem ends parsing with call.problem set.
MakerCall ParseCall(const QStringList& arguments) {
    MakerCall call;
    if (arguments.size() <= 1) {
        call.window = true;
        return call;
    }
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("--spielen")) {
        call.play = true;
        return call;
    }
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty()) {
            call.problem = QStringLiteral("Ein leeres Argument ist kein Foto.");
            return call;
        }
        // After "--", every argument is a photo, as are arguments without a leading dash and a
        // lone "-".
        if (optionsEnded || !argument.startsWith(u'-') || argument == QStringLiteral("-")) {
            call.photos += argument;
        } else if (argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (argument == QStringLiteral("-h") || argument == QStringLiteral("--help")) {
            call.help = true;
        } else if (argument == QStringLiteral("--spielen")) {
            call.problem = QStringLiteral("--spielen steht allein, ohne Fotos und andere Angaben: "
                                          "tandolo-bilder --spielen");
            return call;
        } else if (argument == QStringLiteral("--name")) {
            if (call.namePlace != 0) {
                call.problem = QStringLiteral("--name darf nur einmal angegeben werden.");
                return call;
            }
            // For example, "--name c" gives FirstMotifPlace + 2. Anything but one letter from a to
            // z, or a missing argument, is a wrong call.
            const QString place = i + 1 < arguments.size() ? arguments[i + 1] : QString();
            if (place.size() != 1 || place[0] < u'a' || place[0] > u'z') {
                call.problem = QStringLiteral("Nach --name fehlt der Platz: ein Buchstabe von a "
                                              "bis z, etwa „--name c“.");
                return call;
            }
            call.namePlace = FirstMotifPlace + (place[0].unicode() - u'a');
            ++i;
        } else if (argument == QStringLiteral("--karten") || argument == QStringLiteral("-o")) {
            const bool cards = argument == QStringLiteral("--karten");
            // A reference to either field lets one branch handle both options, including the check
            // that each is given only once.
            std::optional<QString>& value = cards ? call.cards : call.folder;
            if (value) {
                call.problem = QStringLiteral("%1 darf nur einmal angegeben werden.").arg(argument);
                return call;
            }
            // An empty next argument counts as missing. Otherwise the value is consumed by
            // advancing i past it.
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                call.problem = QStringLiteral("Nach %1 fehlt %2.")
                                   .arg(argument, cards ? QStringLiteral("die PDF-Datei")
                                                        : QStringLiteral("der Ordner"));
                return call;
            }
            value = arguments[++i];
        } else {
            call.problem = QStringLiteral("Unbekannte Option „%1“.\nEin Foto, dessen Name mit "
                                          "„-“ beginnt, gehört hinter „--“.")
                               .arg(argument);
            return call;
        }
    }
    // Conflicts are checked after the loop, so the order of options does not matter.
    if (call.cards && call.namePlace != 0) {
        call.problem = QStringLiteral("--karten und --name gehören in zwei Aufrufe.");
        return call;
    }
    if (call.cards && !call.photos.isEmpty()) {
        call.problem = QStringLiteral("--karten macht Karten aus den Bildern des Ordners, ohne "
                                      "Fotos: tandolo-bilder [-o ORDNER] --karten DATEI.pdf");
    }
    return call;
}

int RunCommandLine(const MakerCall& call) {
    // Qt's own warnings are English and technical; each photo that fails
    // gets a German message instead. The decoders' warnings are caught where
    // photos are read, whatever the rules; QT_LOGGING_RULES shows the others.
    QLoggingCategory::setFilterRules(
        QStringLiteral("qt.gui.imageio*=false\ndefault.warning=false"));
    // A wrong call is reported before help, so "-h" alongside a problem still gives exit status 2.
    if (!call.problem.isEmpty()) {
        return WrongCall(call.problem);
    }
    if (call.help) {
        Print(stdout, Help());
        return ExitSuccess;
    }
    if (call.cards) {
        return WriteCards(call);
    }
    if (call.namePlace != 0) {
        return RunNameCommand(call);
    }
    // The cards and name modes have already returned, so an empty photo list leaves nothing to do.
    if (call.photos.isEmpty()) {
        return WrongCall(QStringLiteral("Keine Fotos angegeben."));
    }
    // A single directory among the arguments switches to folder mode. The MotifPlaces limit
    // applies only to a list of files; extra photos from folders are only counted.
    const bool folders = std::any_of(call.photos.begin(), call.photos.end(),
                                     [](const QString& path) { return QFileInfo(path).isDir(); });
    if (!folders && call.photos.size() > MotifPlaces) {
        return WrongCall(QStringLiteral("%1 Fotos angegeben, es passen aber höchstens %2 "
                                        "(Picturea.bmp bis Picturez.bmp). Nichts wurde "
                                        "gespeichert.")
                             .arg(call.photos.size())
                             .arg(MotifPlaces));
    }
    QString folderProblem;
    const std::optional<QString> target = TargetFolder(call, folderProblem);
    if (!target) {
        return WrongCall(folderProblem);
    }
    const QString& folder = *target;
    const FolderLock lock(folder);
    if (!lock.Held()) {
        Complain(lock.Problem());
        return ExitSomeFailed;
    }
    QStringList problems;
    // PhotosOfChoice expands the folders into their photos. Its problems are reported before the
    // intake runs.
    const QStringList photos = folders ? PhotosOfChoice(call.photos, problems) : call.photos;
    for (const QString& problem : problems) {
        Complain(problem);
    }
    if (photos.isEmpty()) {
        Complain(QStringLiteral("Nichts wurde gespeichert."));
        return ExitSomeFailed;
    }

    // The board as the game will show it from the folder. The photos for the
    // open places are read before any is written, so a photo that lies in the
    // target folder under a picture's name is read as it was. The converted pictures are
    // small; two photos are decoded at a time.
    PlaceEdits edits(folder, PictureLoader::DefaultShippedFolder());
    FairBoard board;
    PhotoIntake intake(edits, board, ConvertPhoto);
    // The keeper writes each taken picture straight into the folder under its place's name.
    intake.SetKeeper([&folder](int place, const QImage& picture) {
        return WritePicture(picture, folder, place);
    });
    intake.SetPhotosApart(PhotosApartFrom(photos, folder));
    int failures = 0;
    std::vector<std::pair<int, QString>> written;
    // Called once for each photo index. A failure is complained about and counted. A success is
    // recorded for RememberPhotos and printed as photo → picture file, and any note goes to
    // stderr.
    QObject::connect(&intake, &PhotoIntake::PhotoTaken, [&](int index) {
        const IntakeResult& result = intake.Results().at(static_cast<std::size_t>(index));
        if (result.state != IntakeState::Taken) {
            Complain(result.problem);
            ++failures;
            return;
        }
        written.emplace_back(result.place, intake.Photos().at(index));
        Print(stdout, QStringLiteral("%1 → %2\n")
                          .arg(intake.Photos().at(index),
                               QDir(folder).filePath(PictureFileName(result.place))));
        if (!result.note.isEmpty()) {
            Complain(result.note);
        }
    });
    if (folders) {
        // A photo refused leaves its place to the next, as in the window.
        intake.Run(photos, PlacesForPhotos(MotifPlaces, NoStartPlace, OccupiedPlaces{}));
    } else {
        // File mode gives each photo a place of its own, counted from FirstMotifPlace with the
        // folder's occupied places passed in.
        intake.SetRule(IntakeRule::OnePlacePerPhoto);
        intake.Run(photos, PlacesForPhotos(static_cast<std::size_t>(photos.size()), FirstMotifPlace,
                                           edits.Occupied()));
    }
    // Runs once, after the intake, so the sources file is rewritten a single time.
    RememberPhotos(folder, written);
    if (const int leftOver = intake.LeftOver(); leftOver > 0) {
        Complain(LeftOverText(leftOver));
    }
    // Pictures that were already there, put in by hand, may look alike too.
    for (const LookAlikePair& pair : board.LookAlikes()) {
        Complain(
            QStringLiteral("Achtung: %1").arg(PlacesLookAlikeText(pair.place, pair.otherPlace)));
    }
    if (folders) {
        // A folder did its part where every place got a photo.
        return failures > 0 && !intake.OpenPlaces().empty() ? ExitSomeFailed : ExitSuccess;
    }
    // In file mode, any failure gives exit status 1, with a count of how many of the photos were
    // not saved.
    if (failures > 0) {
        Complain(NotSavedText(failures, static_cast<int>(photos.size())));
        return ExitSomeFailed;
    }
    return ExitSuccess;
}

} // namespace tandolo
