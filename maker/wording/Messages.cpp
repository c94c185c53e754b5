#include "maker/wording/Messages.h"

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

} // namespace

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

QString LooksLikeText(const QString& photoPath, int otherPlace) {
    const QString name = QFileInfo(photoPath).fileName();
    const QString photo = QStringLiteral("„%1“").arg(name.isEmpty() ? photoPath : name);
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

QString GameNotStartedText(const QString& program) {
    return QStringLiteral("Das Spiel %1 lässt sich nicht starten.").arg(program);
}

QString NoDisplayText() {
    return QStringLiteral(
        "Kein Bildschirm gefunden: Das Fenster braucht eine grafische Sitzung. Ohne sie macht "
        "„tandolo-bilder FOTO …“ Fotos in der Befehlszeile zu Bildern (tandolo-bilder --help).");
}

} // namespace tandolo
