/*
 * Turns a system error number from a failed write into a fixed German sentence. Errors about
 * permissions, read-only media, a missing folder or a non-folder name the folder, using native
 * separators. Several disk-space errors share one text, and any unlisted number falls back to a
 * sentence that quotes the raw number.
 */
#include "picturefiles/FileErrorText.h"

#include <QDir>
#include <cerrno>

namespace tandolo {

QString FileErrorText(int error, const QString& folder) {
    // Converted once here, before the switch, so every case that names the folder uses the same
    // form.
    const QString shown = QDir::toNativeSeparators(folder);
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    // A picture is a few kilobytes: a file too large for that has hit a
    // limit on the space it may take.
    case EFBIG:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Für den Ordner „%1“ fehlt das Schreibrecht.").arg(shown);
    case EROFS:
        return QStringLiteral("Der Ordner „%1“ liegt auf einem schreibgeschützten Datenträger.")
            .arg(shown);
    case ENOENT:
        return QStringLiteral("Den Ordner „%1“ gibt es nicht.").arg(shown);
    case ENOTDIR:
        return QStringLiteral("„%1“ ist kein Ordner.").arg(shown);
    case EISDIR:
        return QStringLiteral("An seiner Stelle liegt ein Ordner.");
    case EIO:
        return QStringLiteral("Der Datenträger meldet einen Schreibfehler.");
    case ENAMETOOLONG:
        return QStringLiteral("Der Pfad ist zu lang.");
    case ELOOP:
        return QStringLiteral("Der Pfad enthält eine Verknüpfung, die auf sich selbst zeigt.");
    // Reached for any number not listed above, so the caller always gets some text.
    default:
        return QStringLiteral("Das System meldet Fehler Nummer %1.").arg(error);
    }
}

} // namespace tandolo
