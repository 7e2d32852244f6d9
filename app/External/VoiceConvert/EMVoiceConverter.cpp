/*
 * Turns QString paths into the byte strings the codec functions take, and turns their frame counts
 * into a status: any converted frame gives 0, none gives 1. The two type checks pass the codec's
 * answer on unchanged, 1 for a match.
 */
#include "EMVoiceConverter.h"

#include "amrFileCodec.h"

#include "kit/messaging/MessageLimits.h"

#include <QFile>

// Paths go to the file system in its own encoding, so a home folder with Chinese
// characters converts like any other.
int EMVoiceConverter::amrToWav(const QString& _amrPath, const QString& savePath, int seconds)
{
    constexpr int framesPerSecond = 8000 / kAMRFrameSamples;
    int maxFrames =
        int((kit::MessageLimits::maxAttachmentBytes - kAMRWaveHeaderSize) / (kAMRFrameSamples * 2));
    // Comparing before multiplying keeps a huge length from overflowing int and lets it only lower
    // the limit. 10 seconds gives (10 + 1) * 50 = 550 frames.
    if (seconds > 0 && seconds < maxFrames / framesPerSecond)
        maxFrames = (seconds + 1) * framesPerSecond;
    const int frames = EM_DecodeAMRFileToWAVEFile(QFile::encodeName(_amrPath).constData(),
                                                  QFile::encodeName(savePath).constData(), maxFrames);
    return frames > 0 ? 0 : 1;
}

int EMVoiceConverter::wavToAmr(const QString& _wavPath, const QString& savePath)
{
    const int frames = EM_EncodeWAVEFileToAMRFile(QFile::encodeName(_wavPath).constData(),
                                                  QFile::encodeName(savePath).constData(), 1, 16);
    return frames > 0 ? 0 : 1;
}

int EMVoiceConverter::isAMRFile(const QString& filePath)
{
    return ::isAMRFile(QFile::encodeName(filePath).constData());
}

int EMVoiceConverter::isMP3File(const QString& filePath)
{
    return ::isMP3File(QFile::encodeName(filePath).constData());
}
