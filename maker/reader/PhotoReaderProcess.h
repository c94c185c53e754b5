#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <array>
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

// Photos are decoded in a photo reader process, tandolo-fotoleser, so that
// a decoder that crashes, hangs, runs out of memory or reads memory it never
// wrote costs that photo and nothing else, and no picture holds anything of
// another photo. The reader is started once, at the first photo, as a
// server that loads its libraries and decodes nothing; for each photo it
// forks a child, which confines itself, decodes in memory no other photo
// touched and ends. The maker opens the photo and hands the reader the open
// file; the reader opens nothing itself. Where the server has gone, the
// next photo starts another. Safe to call from several threads at once.
//
// Gives what the reader gives (DecodeOpenPhoto, picture/PhotoConversion.h),
// or a null image with an empty problem where the reader failed. Where `fill`
// is not 0 the memory the reader allocates comes filled with that byte
// instead of the allocator's own, so that two reads with different fills
// tell a decoder that shows memory it never wrote; such reads have a server
// of their own.
ReaderAnswer ReadInReaderProcess(QFile& photo, const QString& photoPath, PhotoUse use,
                                 int fill = 0);

// Where the reader is: the environment variable TANDOLO_FOTOLESER where set
// (the tests' own readers), else beside the running program (the build
// tree), else where the package installs it, relative to the program.
QString PhotoReaderProgram();

// The wall-clock time a reader may take before it is stopped; the reader
// bounds its own processor time.
void SetPhotoReaderDeadline(std::chrono::milliseconds deadline);

// The process of the reader's server for `fill` (see ReadInReaderProcess)
// started with the reader that PhotoReaderProgram names now; 0 where none
// runs.
int PhotoReaderServer(int fill = 0);

// The protocol between the maker and a reader. The server's standard input
// is a packet socket from the maker; a request is the photo's kind
// (HeifPhoto or OtherPhoto: a HEIF photo needs libheif loaded before its
// child starts), the use's argument, a zero byte and the photo's name for
// messages, with RequestFiles files: the
// photo, the pipes for the answers and for the errors, the socket the
// maker's replies to a request for a turn come on, and the photo's end: on
// it the server tells how the child ended (its wait status, an int), and
// stops the child when the maker writes to it or closes it. In the child
// the photo is standard input, the answers standard output, the errors
// standard error and the turn replies file descriptor TurnReplies.
namespace reader {
inline constexpr char AsksForTurn = 'T';
inline constexpr char GivesTurn = 'G';
inline constexpr char Answers = 'R';
inline constexpr char Stop = 'S';
inline constexpr char HeifPhoto = 'H';
inline constexpr char OtherPhoto = 'O';
inline constexpr int TurnReplies = 3;
inline constexpr int RequestFiles = 5;
inline constexpr int PhotoFile = 0;
inline constexpr int AnswerFile = 1;
inline constexpr int ErrorFile = 2;
inline constexpr int TurnFile = 3;
inline constexpr int EndFile = 4;
inline constexpr int MostRequestBytes = 8192;
inline constexpr const char* PictureArgument = "--bild";
inline constexpr const char* CuttingArgument = "--zuschneiden";
inline constexpr const char* PreviewArgument = "--vorschau";
// A request for a photo: its kind, the use and the photo's name.
QByteArray Request(PhotoUse use, bool heif, const QString& photoPath);
// Sends a request with the files of its channels (at their places above)
// over the server's socket; false where it did not go whole.
bool SendRequest(int socket, const QByteArray& request, const std::array<int, RequestFiles>& files);
// The argument that asks for the use, and the use an argument asks for.
const char* UseArgument(PhotoUse use);
std::optional<PhotoUse> UseOfArgument(const char* argument);
} // namespace reader

} // namespace tandolo
