#pragma once

#include <QString>

// Voice files between the recorder's WAV and the AMR-NB files that voice messages carry.
// Answers 0 for success and 1 otherwise (no frame converted counts as a failure).
class EMVoiceConverter {
public:
    static int amrToWav(const QString& _amrPath, const QString& savePath);
    static int wavToAmr(const QString& _wavPath, const QString& savePath);
    static int isAMRFile(const QString& filePath);
    static int isMP3File(const QString& filePath);
};
