#pragma once

#include <QtGlobal>
#include <optional>

class QIODevice;

namespace tandolo {

// What a JPEG's frame header says about the memory its decoder needs.
struct JpegFrame {
    bool progressive = false;
    // The DCT coefficients of the whole image, which the decoder of a
    // progressive JPEG holds at once however small it decodes.
    qint64 coefficientBytes = 0;
};

// Reads the frame header of the JPEG at the start of the device, leaving the
// device at its start again; nothing where there is none before the pixels.
std::optional<JpegFrame> ReadJpegFrame(QIODevice& device);

} // namespace tandolo
