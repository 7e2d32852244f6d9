#include "kit/media/WavFile.h"

#include <QFile>
#include <QtEndian>

namespace kit {

double WavInfo::seconds() const
{
    const int frame = bytesPerFrame();
    return frame > 0 && sampleRate > 0 ? double(dataBytes / frame) / sampleRate : 0.0;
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
            info->dataBytes = chunkSize != 0 && chunkSize <= left ? qint64(chunkSize) : left;
            return info;
        }
        const qint64 next = file.pos() + qint64(chunkSize) + (chunkSize & 1);
        if (next > size || !file.seek(next))
            return std::nullopt;
    }
}

}  // namespace kit
