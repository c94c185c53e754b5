/*
 * Turns a memo's path into a levelled name or the reason there is none. The maker opens the file
 * itself, the reader process decodes it, and DecodeMemoSound checks the reader's bytes before
 * LevelName makes the word fit for a name. OfFile and OfTrouble map file and reader troubles onto
 * MemoProblemKind.
 */
#include "maker/names/MemoImport.h"

#include "maker/names/MemoTransfer.h"
#include "maker/reader/PhotoReaderProcess.h"
#include "picturefiles/RegularFile.h"

#include <QFile>

namespace tandolo {

namespace {

ImportedName Problem(MemoProblemKind kind) {
    ImportedName imported;
    imported.problem.kind = kind;
    return imported;
}

MemoProblemKind OfFile(FileProblem problem) {
    switch (problem) {
    case FileProblem::None:
        return MemoProblemKind::None;
    case FileProblem::NotFound:
        return MemoProblemKind::NotFound;
    case FileProblem::NotAFile:
        return MemoProblemKind::NotAFile;
    case FileProblem::TooLarge:
        return MemoProblemKind::FileTooLarge;
    case FileProblem::Unreadable:
        break;
    }
    // Unreadable, and any value outside the listed cases, means the file is there but could not be
    // opened.
    return MemoProblemKind::Unopenable;
}

MemoProblemKind OfTrouble(MemoTrouble trouble) {
    switch (trouble) {
    case MemoTrouble::None:
    // LongWord is turned into a Refused problem before OfTrouble is asked, so here it means only
    // "no kind to report".
    case MemoTrouble::LongWord:
        return MemoProblemKind::None;
    case MemoTrouble::Unreadable:
        return MemoProblemKind::Unreadable;
    case MemoTrouble::Damaged:
        return MemoProblemKind::Damaged;
    case MemoTrouble::TooLongMemo:
        return MemoProblemKind::TooLongMemo;
    case MemoTrouble::NoAacLibrary:
        return MemoProblemKind::NoAacLibrary;
    }
    // A trouble value outside the enum is treated as an unreadable memo.
    return MemoProblemKind::Unreadable;
}

} // namespace

ImportedName ImportMemo(const QString& memoPath) {
    if (memoPath.isEmpty()) {
        return Problem(MemoProblemKind::NoMemo);
    }
    QFile memo;
    if (const FileProblem problem = OpenRegularFile(memoPath, MostMemoBytes, memo);
        problem != FileProblem::None) {
        return Problem(OfFile(problem));
    }
    // No answer from the reader and bytes that DecodeMemoSound rejects both end as ReaderFailed.
    const std::optional<QByteArray> answer = ReadMemoInReaderProcess(memo, memoPath);
    const std::optional<MemoSound> sound =
        answer ? DecodeMemoSound(*answer) : std::optional<MemoSound>();
    if (!sound) {
        return Problem(MemoProblemKind::ReaderFailed);
    }
    ImportedName imported;
    if (sound->trouble == MemoTrouble::LongWord) {
        imported.problem = {MemoProblemKind::Refused, NameRefusal::TooLong, sound->wordSeconds};
        return imported;
    }
    if (const MemoProblemKind kind = OfTrouble(sound->trouble); kind != MemoProblemKind::None) {
        return Problem(kind);
    }
    // A sound with no samples and no trouble, where nothing was heard, still reaches LevelName,
    // which refuses an empty recording as Silent.
    imported.name = LevelName(sound->samples);
    if (imported.name.refusal != NameRefusal::None) {
        imported.problem = {MemoProblemKind::Refused, imported.name.refusal, imported.name.seconds};
    }
    return imported;
}

} // namespace tandolo
