/*
 * Checks one bitmap file's bytes against what the game's decoder must do with them. The bytes
 * first go through the header check CheckBitmap, then are decoded twice by TimedDecode. Each
 * decode installs CountMessage as the toolkit's message handler only for the length of the read,
 * and the two share the file-level counter and first message. Time and message failures from
 * either read are reported before any picture property. After that, refused files must not reach
 * the decoder and must repeat the check's reason, and accepted files must decode to the clamped
 * header size and format, the same on both reads.
 */
#include "fuzz/DecodeProperties.h"

#include "picturefiles/BitmapCheck.h"
#include "picturefiles/BitmapDecoder.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <span>
#include <time.h>

namespace tandolo::test {

namespace {

// Processor time of this thread: on a busy machine the wall clock says more
// about the other programs than about the read.
std::chrono::nanoseconds ThreadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds are summed into one duration, so the difference of two calls is this
    // thread's processor time; for example, 1 s and 500000000 ns give 1.5e9 ns.
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Compared against each single read, not against both reads together.
constexpr auto LongestRead = std::chrono::seconds(1);

// What the toolkit said during a read: the game reads every picture anew, so
// a file that makes the decoder talk would flood standard error.
int toolkitMessages = 0;
// Only the first message's text is kept; the counter goes on counting, so a failure reports the
// total and the first text.
std::string firstToolkitMessage;

// Type and context are ignored, so every kind of message counts. The post-increment tests the old
// value, so the text is stored only for the first message of a read.
void CountMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (toolkitMessages++ == 0) {
        firstToolkitMessage = message.toStdString();
    }
}

std::string Size(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// The failure string is only written while it is still empty, so the first problem over both reads
// wins. Within one read, a message problem is reported before a time problem.
BitmapFile TimedDecode(const QByteArray& bytes, std::string& failure) {
    // Reset for each read, so the second read's count does not include the first read's messages.
    toolkitMessages = 0;
    // The previous handler is restored right after the decode, so messages outside the read go
    // where they went before.
    const QtMessageHandler previous = qInstallMessageHandler(CountMessage);
    const auto start = ThreadTime();
    BitmapFile file = DecodeBitmap(bytes);
    // Measured before the handler is restored, so only the decode is timed.
    const auto took = ThreadTime() - start;
    qInstallMessageHandler(previous);
    if (toolkitMessages > 0 && failure.empty()) {
        failure = "a read made the toolkit print " + std::to_string(toolkitMessages) +
                  " message(s), the first: " + firstToolkitMessage;
    }
    if (took > LongestRead && failure.empty()) {
        failure =
            "a read took " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()) +
            " ms";
    }
    // The picture is returned even when a failure was recorded; the caller looks at the failure
    // first.
    return file;
}

} // namespace

std::string CheckDecodeProperties(const QByteArray& bytes) {
    const BitmapCheckResult check = CheckBitmap(
        std::as_bytes(std::span(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    std::string failure;
    // Both reads run before any failure is looked at, so a slow or noisy second read is caught
    // too.
    const BitmapFile first = TimedDecode(bytes, failure);
    const BitmapFile second = TimedDecode(bytes, failure);
    if (!failure.empty()) {
        return failure;
    }

    if (!check.Ok()) {
        if (first.reachedDecoder) {
            return std::string("a file the check refuses (") + check.problem +
                   ") reached the decoder";
        }
        if (!first.image.isNull()) {
            return "a file the check refuses gave a picture";
        }
        // The decoder's reason must match the check's reason word for word.
        if (first.problem.toStdString() != check.problem) {
            return "refused as '" + first.problem.toStdString() + "', the check says '" +
                   check.problem + "'";
        }
        return std::string();
    }

    if (first.image.isNull()) {
        return "an accepted file did not decode: " + first.problem.toStdString();
    }
    const BitmapHeader& header = check.header;
    const int width = std::min(header.width, MaxShownPictureSide);
    // Height is widened to 64 bits before abs, so the smallest int cannot overflow. A header of
    // 200 by -30 expects min(200, MaxShownPictureSide) by min(30, MaxShownPictureSide).
    const int height = static_cast<int>(std::min<std::int64_t>(
        std::abs(static_cast<std::int64_t>(header.height)), MaxShownPictureSide));
    if (first.image.width() != width || first.image.height() != height) {
        return "decoded to " + Size(first.image.width(), first.image.height()) + " instead of " +
               Size(width, height);
    }
    const QImage::Format format =
        header.HasAlpha() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (first.image.format() != format) {
        return "decoded to image format " + std::to_string(first.image.format()) + " instead of " +
               std::to_string(format);
    }
    // QImage equality compares the pixels, not just the size.
    if (second.image != first.image) {
        return "a second read gave a different picture";
    }
    return std::string();
}

} // namespace tandolo::test
