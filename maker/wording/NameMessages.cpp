/*
 * Turns the refusals and problems of spoken-name recording, memo import and the microphone into
 * German sentences for the parent, and a saved name into a confirmation. Each function switches on
 * its reason and returns an empty string for the None case, so a caller can test the result for
 * emptiness. Memos are named through QuotedName and places through PlaceName from Messages.h.
 * MemoProblemText hands its Refused case to NameRefusalText together with the memo's path.
 */
#include "maker/wording/NameMessages.h"

#include "maker/names/AacMemo.h"
#include "maker/names/MemoTransfer.h"
#include "maker/wording/Messages.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tandolo {

// The German locale gives a decimal comma, and 'f' with precision 1 fixes one decimal place, so
// 0.5 reads "0,5 Sekunden".
QString SecondsText(double seconds) {
    return QStringLiteral("%1 Sekunden").arg(QLocale(QLocale::German).toString(seconds, 'f', 1));
}

QString NameRefusalText(const QString& recordingPath, NameRefusal refusal, double seconds) {
    // An empty path means the recording came from the microphone, so the sentences then speak of
    // the recording instead of naming a file.
    const bool memo = !recordingPath.isEmpty();
    switch (refusal) {
    case NameRefusal::None:
        return QString();
    case NameRefusal::Silent:
        return memo ? QStringLiteral("In %1 ist kein Wort zu hören: Die Aufnahme ist still.")
                          .arg(QuotedName(recordingPath))
                    : QStringLiteral("In der Aufnahme ist kein Wort zu hören. Ist das Mikrofon "
                                     "eingeschaltet und nah genug?");
    // The seconds are rounded up to a tenth and shown as at least 1,9: 2.03 s gives ceil(20.3) /
    // 10 = 2.1, and 1.4 s would read 1,9.
    case NameRefusal::TooLong: {
        const QString what = memo ? QStringLiteral("Das Wort in %1").arg(QuotedName(recordingPath))
                                  : QStringLiteral("Das aufgenommene Wort");
        // The length is rounded up, so that it never reads as allowed.
        return QStringLiteral("%1 dauert ohne die Stille davor und danach %2. Ein Name darf "
                              "höchstens %3 dauern, damit er in die Pause nach einem gefundenen "
                              "Paar passt. Bitte nur den Namen sagen, kurz und deutlich.")
            .arg(what, SecondsText(std::max(std::ceil(seconds * 10.0) / 10.0, 1.9)),
                 SecondsText(MaxNameSeconds));
    }
    }
    // Reached only for a refusal value that no case names; it then gives no text, like None.
    return QString();
}

QString MemoProblemText(const QString& memoPath, const MemoProblem& problem) {
    const QString memo = QuotedName(memoPath);
    switch (problem.kind) {
    case MemoProblemKind::None:
        return QString();
    case MemoProblemKind::NoMemo:
        return QStringLiteral("Keine Aufnahme angegeben.");
    case MemoProblemKind::NotFound:
        return QStringLiteral("%1 wurde nicht gefunden.").arg(memo);
    case MemoProblemKind::NotAFile:
        return QStringLiteral("%1 ist keine Datei.").arg(memo);
    case MemoProblemKind::FileTooLarge:
        // MostMemoBytes shifted right by 20 is the limit in whole mebibytes, truncated: 20971520
        // bytes reads as 20.
        return QStringLiteral("%1 ist zu groß für eine Sprachaufnahme (mehr als %2 MB).")
            .arg(memo, QString::number(MostMemoBytes >> 20));
    case MemoProblemKind::Unopenable:
        return QStringLiteral("%1 lässt sich nicht öffnen.").arg(memo);
    case MemoProblemKind::Unreadable:
        return QStringLiteral("%1 ist keine lesbare Tonaufnahme. Gelesen werden WAV, FLAC, "
                              "Ogg Vorbis, Ogg Opus, MP3 und M4A.")
            .arg(memo);
    case MemoProblemKind::NoAacLibrary:
        return QStringLiteral("%1 lässt sich nicht lesen: Für M4A-Aufnahmen (AAC), wie viele "
                              "Telefone sie speichern, fehlt das Debian-Paket „%2“.")
            .arg(memo, QString::fromLatin1(AacPackage));
    case MemoProblemKind::Damaged:
        return QStringLiteral("%1 ist beschädigt oder unvollständig.").arg(memo);
    case MemoProblemKind::TooLongMemo:
        // The limit is shown in minutes, so a MostMemoSeconds of 300 reads as 5.
        return QStringLiteral("%1 dauert länger als %2 Minuten; für einen Namen genügt eine "
                              "Aufnahme von wenigen Sekunden.")
            .arg(memo, QString::number(MostMemoSeconds / 60.0));
    case MemoProblemKind::ReaderFailed:
        return QStringLiteral("%1 ließ sich nicht lesen.").arg(memo);
    case MemoProblemKind::Refused:
        // A memo that was read but refused as a name gets the same wording as a microphone
        // recording, only naming the file.
        return NameRefusalText(memoPath, problem.refusal, problem.seconds);
    }
    return QString();
}

QString MicrophoneProblemText(MicrophoneProblem problem) {
    // Appended only to the cases where the microphone is the obstacle, so the parent learns that a
    // file still works.
    const QString fromFile =
        QStringLiteral("Eine Sprachaufnahme aus einer Datei lässt sich trotzdem verwenden.");
    switch (problem) {
    case MicrophoneProblem::None:
        return QString();
    case MicrophoneProblem::NoSoundServer:
        return QStringLiteral("Aufnehmen geht nicht: Kein Tondienst (PulseAudio oder PipeWire) "
                              "antwortet. %1")
            .arg(fromFile);
    case MicrophoneProblem::NoMicrophone:
        return QStringLiteral("Aufnehmen geht nicht: Es ist kein Mikrofon angeschlossen oder "
                              "eingeschaltet. %1")
            .arg(fromFile);
    // Failed, like any value not listed, falls through to the general failure sentence below.
    case MicrophoneProblem::Failed:
        break;
    }
    return QStringLiteral("Die Aufnahme vom Mikrofon ist fehlgeschlagen.");
}

QString NameSavedText(int place) {
    return QStringLiteral("%1 hat jetzt einen Namen.").arg(PlaceName(place));
}

} // namespace tandolo
