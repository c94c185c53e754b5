#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <chrono>
#include <optional>

namespace tandolo {

// What a photo is read for: the picture of its default crop (80 x 80,
// RGB888), the working copy to cut by hand, or the preview a parent chooses
// photos by.
enum class PhotoUse { Picture, Cutting, Preview };

// The longer side of the working copy of a photo cut by hand at most, so
// that holding it costs a few megabytes whatever the photo's size.
inline constexpr int WorkingPhotoSide = 1600;
// The longer side of a photo's preview at most.
inline constexpr int PreviewPhotoSide = 128;

// The longest side of what a photo is read for.
int LongestSide(PhotoUse use);

// What a reader gives: an image, or a problem in German naming the file,
// and a note on the picture made.
struct ReaderAnswer {
    QImage image;
    QString problem;
    QString note = {};
};

// Photos are decoded in a photo reader process, tandolo-fotoleser, started
// afresh for each photo, so that a decoder that crashes, hangs, runs out of
// memory or reads memory it never wrote costs that photo and nothing else,
// and no picture holds anything of another photo. The maker opens the photo
// and hands the reader the open file; the reader opens nothing itself.
//
// Gives what the reader gives (DecodeOpenPhoto, picture/PhotoConversion.h),
// or a null image with an empty problem where the reader failed. Where `fill` is not 0 the memory
// the reader allocates comes filled with that byte instead of the
// allocator's own, so that two reads with different fills tell a decoder
// that shows memory it never wrote.
ReaderAnswer ReadInReaderProcess(QFile& photo, const QString& photoPath, PhotoUse use,
                                 int fill = 0);

// Where the reader is: the environment variable TANDOLO_FOTOLESER where set
// (the tests' own readers), else beside the running program (the build
// tree), else where the package installs it, relative to the program.
QString PhotoReaderProgram();

// The wall-clock time a reader may take before it is stopped; the reader
// bounds its own processor time.
void SetPhotoReaderDeadline(std::chrono::milliseconds deadline);

// The protocol between the maker and a reader. The reader's standard input
// is the photo, its standard output the answers, file descriptor 3 the
// maker's replies to a request for a turn.
namespace reader {
inline constexpr char AsksForTurn = 'T';
inline constexpr char GivesTurn = 'G';
inline constexpr char Answers = 'R';
inline constexpr int TurnReplies = 3;
inline constexpr const char* PictureArgument = "--bild";
inline constexpr const char* CuttingArgument = "--zuschneiden";
inline constexpr const char* PreviewArgument = "--vorschau";
// The argument that asks for the use, and the use an argument asks for.
const char* UseArgument(PhotoUse use);
std::optional<PhotoUse> UseOfArgument(const char* argument);
} // namespace reader

} // namespace tandolo
