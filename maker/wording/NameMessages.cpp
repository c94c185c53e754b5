#include "maker/wording/NameMessages.h"

#include "maker/wording/Messages.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace tandolo {

QString SecondsText(double seconds) {
    return QStringLiteral("%1 Sekunden").arg(QLocale(QLocale::German).toString(seconds, 'f', 1));
}

QString NameRefusalText(const QString& recordingPath, NameRefusal refusal, double seconds) {
    const bool memo = !recordingPath.isEmpty();
    switch (refusal) {
    case NameRefusal::None:
        return QString();
    case NameRefusal::Silent:
        return memo ? QStringLiteral("In %1 ist kein Wort zu hören: Die Aufnahme ist still.")
                          .arg(QuotedName(recordingPath))
                    : QStringLiteral("In der Aufnahme ist kein Wort zu hören. Ist das Mikrofon "
                                     "eingeschaltet und nah genug?");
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
    return QString();
}

} // namespace tandolo
