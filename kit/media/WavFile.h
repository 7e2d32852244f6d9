#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Reading the layout of PCM WAV files: the chunks are walked by their declared sizes
// (pad byte included), so the recorder's 44-byte files, the voice converter's 48-byte
// files and files with extra chunks all read alike.
namespace kit {

struct WavInfo {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    qint64 dataOffset = 0;
    // The data chunk's size, or what the file holds after its start when the size is
    // 0 or points past the end (a recording that was never finished).
    qint64 dataBytes = 0;

    int bytesPerFrame() const { return channels * bitsPerSample / 8; }
    double seconds() const;
};

// The 44-byte header of a 16-bit PCM WAV file whose samples follow it.
QByteArray wavHeader(int sampleRate, int channels, qint64 dataBytes);

// Nothing when the file is missing or is not an 8- or 16-bit PCM WAV.
std::optional<WavInfo> readWavInfo(const QString& path);

}  // namespace kit
