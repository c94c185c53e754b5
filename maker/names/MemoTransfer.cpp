/*
 * Packs a MemoSound into a fixed layout: a mark, the trouble byte, the word's seconds, a sample
 * count, then that many samples. The decoder reads the same layout back and rejects anything out
 * of place. Both sides use single precision, so the seconds take 4 bytes, and so does each sample.
 */
#include "maker/names/MemoTransfer.h"

#include "names/NameFormat.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <cmath>

namespace tandolo {

namespace {

constexpr quint32 Mark = 0x54414e4d; // "TANM"
constexpr auto MostSamples = static_cast<quint32>(MostMemoWordSeconds * NameSampleRate);

} // namespace

QByteArray EncodeMemoSound(const MemoSound& sound) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Must match the decoder's precision, or the head's size differs and the length check fails.
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << Mark << static_cast<quint8>(sound.trouble) << sound.wordSeconds
        << static_cast<quint32>(sound.samples.size());
    for (const float sample : sound.samples) {
        out << sample;
    }
    return bytes;
}

std::optional<MemoSound> DecodeMemoSound(const QByteArray& bytes) {
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    quint32 mark = 0;
    quint8 trouble = 0;
    MemoSound sound;
    quint32 count = 0;
    in >> mark >> trouble >> sound.wordSeconds >> count;
    // The count is capped at MostSamples (4 s at NameSampleRate) before any memory is sized from
    // it.
    if (in.status() != QDataStream::Ok || mark != Mark ||
        trouble > static_cast<quint8>(MemoTrouble::NoAacLibrary) || count > MostSamples ||
        !std::isfinite(sound.wordSeconds) || sound.wordSeconds < 0.0 ||
        sound.wordSeconds > MostMemoSeconds) {
        return std::nullopt;
    }
    // The size is checked before any sample is taken: the count is the
    // reader's word.
    const qint64 head = in.device()->pos();
    // The head is 13 bytes (4 + 1 + 4 + 4), so 100 samples must arrive as exactly 413 bytes.
    if (bytes.size() - head != qint64{count} * 4) {
        return std::nullopt;
    }
    sound.trouble = static_cast<MemoTrouble>(trouble);
    sound.samples.resize(count);
    for (float& sample : sound.samples) {
        in >> sample;
        if (!std::isfinite(sample)) {
            return std::nullopt;
        }
        sample = std::clamp(sample, -1.0F, 1.0F);
    }
    // Only a sound without trouble may carry samples.
    if (in.status() != QDataStream::Ok || (sound.trouble != MemoTrouble::None && count != 0)) {
        return std::nullopt;
    }
    return sound;
}

} // namespace tandolo
