#include "maker/wording/Messages.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace tandolo {

namespace {

QString Capitalised(QString text) {
    if (!text.isEmpty()) {
        text[0] = text[0].toUpper();
    }
    return text;
}

QString Quoted(const QString& name) {
    return QStringLiteral("„%1“").arg(name);
}

// What to do with a photo too large to be decoded whole.
QString AsJpegOrSmaller() {
    return QStringLiteral("Als JPEG gespeichert oder verkleinert lässt es sich verwenden.");
}

QString TooLarge(const QString& path, QSize size, const QString& instead) {
    return QStringLiteral("%1 ist zu groß (%2 × %3 Pixel). %4")
        .arg(QuotedName(path), QString::number(size.width()), QString::number(size.height()),
             instead);
}

} // namespace

QString QuotedName(const QString& photoPath) {
    const QString name = QFileInfo(photoPath).fileName();
    return Quoted(name.isEmpty() ? photoPath : name);
}

QString PhotoProblemText(const QString& photoPath, const PhotoProblem& problem) {
    const QString photo = QuotedName(photoPath);
    switch (problem.kind) {
    case PhotoProblemKind::None:
        return QString();
    case PhotoProblemKind::NoPhoto:
        return QStringLiteral("Kein Foto angegeben.");
    case PhotoProblemKind::NotFound:
        return QStringLiteral("%1 wurde nicht gefunden.").arg(photo);
    case PhotoProblemKind::NotAFile:
        return QStringLiteral("%1 ist keine Datei.").arg(photo);
    case PhotoProblemKind::FileTooLarge:
        return QStringLiteral("%1 ist zu groß (%2 MB).")
            .arg(photo, QString::number(problem.fileBytes >> 20));
    case PhotoProblemKind::Unopenable:
        return QStringLiteral("%1 lässt sich nicht öffnen.").arg(photo);
    case PhotoProblemKind::Unreadable:
        break;
    case PhotoProblemKind::Damaged:
        return QStringLiteral("%1 ist beschädigt oder unvollständig.").arg(photo);
    case PhotoProblemKind::TooLarge:
        return TooLarge(photoPath, problem.pixels,
                        QStringLiteral("Verkleinert lässt es sich verwenden."));
    case PhotoProblemKind::TooLargeWhole:
        return TooLarge(photoPath, problem.pixels, AsJpegOrSmaller());
    case PhotoProblemKind::NoHeifLibrary:
        return QStringLiteral("%1 lässt sich nicht lesen: Für HEIC- und AVIF-Fotos "
                              "fehlt das Debian-Paket „libheif1“.")
            .arg(photo);
    case PhotoProblemKind::ReaderFailed:
        return QStringLiteral("%1 ließ sich nicht lesen.").arg(photo);
    case PhotoProblemKind::NoHeifDecoder:
        return QStringLiteral("%1 lässt sich nicht lesen: libheif fehlt der Decoder "
                              "dafür (Debian-Paket „%2“).")
            .arg(photo, problem.av1 ? QStringLiteral("libheif-plugin-dav1d")
                                    : QStringLiteral("libheif-plugin-libde265"));
    }
    return QStringLiteral("%1 ist kein lesbares Bild.").arg(photo);
}

QString SmallPhotoText(const QString& photoPath, QSize size) {
    // One arg() for all: a name holding "%2" must not take the place of a number.
    return QStringLiteral("%1 ist nur %2 × %3 Pixel groß; das Bild wird unscharf aussehen.")
        .arg(QuotedName(photoPath), QString::number(size.width()), QString::number(size.height()));
}

QString NoPictureText(const QString& photoPath) {
    return QStringLiteral("%1 gab kein Bild.").arg(QuotedName(photoPath));
}

QString NotLocalText(const QString& name) {
    return QStringLiteral("%1 liegt nicht auf diesem Rechner; bitte erst herunterladen.")
        .arg(Quoted(name));
}

QString PlaceCaption(int place) {
    if (place == 0) {
        return QStringLiteral("Rückseite");
    }
    return QString(QChar(u'a' + place - 1));
}

QString PlaceName(int place) {
    return place == 0 ? QStringLiteral("die Rückseite")
                      : QStringLiteral("Platz %1").arg(PlaceCaption(place));
}

QString PhotoCount(int count) {
    return count == 1 ? QStringLiteral("1 Foto") : QStringLiteral("%1 Fotos").arg(count);
}

QString LeftOverText(int count) {
    return QStringLiteral("%1 %2 übrig: alle Plätze sind belegt.")
        .arg(PhotoCount(count), count == 1 ? QStringLiteral("blieb") : QStringLiteral("blieben"));
}

QString LooksLikeText(const QString& photoPath, int otherPlace) {
    const QString photo = QuotedName(photoPath);
    return otherPlace == 0 ? QStringLiteral("%1 sieht aus wie die Rückseite.").arg(photo)
                           : QStringLiteral("%1 sieht aus wie das Bild auf Platz %2.")
                                 .arg(photo, PlaceCaption(otherPlace));
}

QString PlacesLookAlikeText(int place, int otherPlace) {
    return QStringLiteral("%1 und %2 sehen sich zum Verwechseln ähnlich. Bitte eines der beiden "
                          "Bilder ersetzen oder entfernen.")
        .arg(Capitalised(PlaceName(std::min(place, otherPlace))),
             PlaceName(std::max(place, otherPlace)));
}

QString UnfairBoardText() {
    return QStringLiteral("Nicht alle Bilder lassen sich unterscheiden, siehe unten.");
}

QString NotSavedText(int failed, int total) {
    if (total == 1) {
        return QStringLiteral("Das Foto wurde nicht gespeichert.");
    }
    if (failed == total) {
        return QStringLiteral("Keines der %1 Fotos wurde gespeichert.").arg(total);
    }
    return failed == 1
               ? QStringLiteral("1 von %1 Fotos wurde nicht gespeichert.").arg(total)
               : QStringLiteral("%1 von %2 Fotos wurden nicht gespeichert.").arg(failed).arg(total);
}

QString CardsSavedText(const QString& pdfPath, int pages) {
    return QStringLiteral("Karten gespeichert: „%1“ (%2 Seiten).")
        .arg(QDir::toNativeSeparators(pdfPath))
        .arg(pages);
}

QString CardsNotSavedText(const QString& pdfPath, const QString& why) {
    return QStringLiteral("„%1“ wurde nicht gespeichert: %2")
        .arg(QDir::toNativeSeparators(pdfPath), why);
}

QString CardsFromPictureText(int place, const QString& problem) {
    const QString cards = place == 0
                              ? QStringLiteral("Die Rückseiten")
                              : QStringLiteral("Die Karten von Platz %1").arg(PlaceCaption(place));
    return QStringLiteral("%1 kommen aus dem kleinen Bild: %2").arg(cards, problem);
}

QString GameNotStartedText(const QString& program) {
    return QStringLiteral("Das Spiel %1 lässt sich nicht starten.").arg(program);
}

QString NoDisplayText() {
    return QStringLiteral(
        "Kein Bildschirm gefunden: Das Fenster braucht eine grafische Sitzung. Ohne sie macht "
        "„tandolo-bilder FOTO …“ Fotos in der Befehlszeile zu Bildern (tandolo-bilder --help).");
}

} // namespace tandolo
