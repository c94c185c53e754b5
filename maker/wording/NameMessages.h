#pragma once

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

// A length in seconds as a German reader writes it: "1,8 Sekunden".
QString SecondsText(double seconds);

} // namespace tandolo
