/*
 * Builds the header for 16-bit PCM and finds where the samples of an existing WAV file lie.
 * readWavInfo() checks the RIFF opening, then walks the chunks until the data chunk, which counts
 * only after a valid format chunk.
 */
#include "kit/media/WavFile.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace kit {

double WavInfo::seconds() const
{
    // Whole frames only: 32001 bytes of 16-bit mono at 16000 Hz are 16000 frames, so 1.0 s. An
    // unfilled WavInfo gives 0 rather than a division by zero.
    const int frame = bytesPerFrame();
    return frame > 0 && sampleRate > 0 ? double(dataBytes / frame) / sampleRate : 0.0;
}

QByteArray wavHeader(int sampleRate, int channels, qint64 dataBytes)
{
    QByteArray h(44, '\0');
    char* p = h.data();
    // Capped so that 36 + data still fits the 32-bit RIFF size field.
    const quint32 data = quint32(std::min<qint64>(dataBytes, 0xFFFFFFFFLL - 36));
    memcpy(p, "RIFF", 4);
    qToLittleEndian<quint32>(36 + data, p + 4);
    memcpy(p + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, p + 16);
    qToLittleEndian<quint16>(1, p + 20);  // PCM
    qToLittleEndian<quint16>(quint16(channels), p + 22);
    qToLittleEndian<quint32>(quint32(sampleRate), p + 24);
    qToLittleEndian<quint32>(quint32(sampleRate * channels * 2), p + 28);
    qToLittleEndian<quint16>(quint16(channels * 2), p + 32);
    qToLittleEndian<quint16>(16, p + 34);
    memcpy(p + 36, "data", 4);
    qToLittleEndian<quint32>(data, p + 40);
    return h;
}

std::optional<WavInfo> readWavInfo(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return std::nullopt;
    const qint64 size = file.size();
    std::optional<WavInfo> info;
    while (true) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return std::nullopt;
        const quint32 chunkSize = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            // Peeking leaves the position at the chunk's start, which the skip at the loop's end
            // counts from.
            const QByteArray fmt = file.peek(qMin<qint64>(chunkSize, 16));
            if (fmt.size() < 16 || qFromLittleEndian<quint16>(fmt.constData()) != 1)
                return std::nullopt;
            info = WavInfo{};
            info->channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            info->sampleRate = int(qFromLittleEndian<quint32>(fmt.constData() + 4));
            info->bitsPerSample = qFromLittleEndian<quint16>(fmt.constData() + 14);
            if (info->channels < 1 || info->channels > 8 || info->sampleRate <= 0 ||
                (info->bitsPerSample != 8 && info->bitsPerSample != 16))
                return std::nullopt;
        } else if (chunk.startsWith("data")) {
            if (!info)
                return std::nullopt;
            info->dataOffset = file.pos();
            const qint64 left = size - info->dataOffset;
            // With 1000 bytes left, a declared 800 is kept, while 0 or 5000 becomes 1000.
            info->dataBytes = chunkSize != 0 && chunkSize <= left ? qint64(chunkSize) : left;
            return info;
        }
        // Chunks are padded to even length: a size of 5 skips 6 bytes.
        const qint64 next = file.pos() + qint64(chunkSize) + (chunkSize & 1);
        if (next > size || !file.seek(next))
            return std::nullopt;
    }
}

}  // namespace kit
