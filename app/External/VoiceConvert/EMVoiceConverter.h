#pragma once

#include <QString>

// Voice files between the recorder's WAV and the AMR-NB files that voice messages carry.
// Answers 0 for success and 1 otherwise (no frame converted counts as a failure).
class EMVoiceConverter {
public:
    // Decodes no more speech than the message says it holds (`seconds`, whole seconds
    // rounded down: one second more is taken; 0 when unknown), and never a WAV larger
    // than the largest attachment: a file's frames decode to about 25 times its size.
    static int amrToWav(const QString& _amrPath, const QString& savePath, int seconds = 0);
    static int wavToAmr(const QString& _wavPath, const QString& savePath);
    static int isAMRFile(const QString& filePath);
    static int isMP3File(const QString& filePath);
};
