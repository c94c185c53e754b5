#pragma once

#include "maker/microphone/Microphone.h"
#include "maker/names/MemoImport.h"
#include "maker/names/NameLevelling.h"

#include <QString>

namespace tandolo {

// What the maker tells the parent about a place's spoken name, in German,
// the same in its window and on its command line.

// Why a recording gave no name: naming the memo where it came from a file,
// else speaking of the microphone's recording (an empty path).
QString NameRefusalText(const QString& recordingPath, NameRefusal refusal, double seconds);

// Why a voice memo gave no name, naming it.
QString MemoProblemText(const QString& memoPath, const MemoProblem& problem);

// Why nothing can be recorded from the microphone; where importing a memo
// still works, it says so.
QString MicrophoneProblemText(MicrophoneProblem problem);

// A name saved for a place: "Platz c hat jetzt einen Namen."
QString NameSavedText(int place);

// A length in seconds as a German reader writes it: "1,8 Sekunden".
QString SecondsText(double seconds);

} // namespace tandolo
