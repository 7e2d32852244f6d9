#pragma once

#include <QString>

// The same path with its extension, if any, replaced: recordings become "wav", their
// voice messages "amr", and a voice message's WAV twin sits beside it.
inline QString EMPathWithExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash + 1 ? path.left(dot) : path) + QLatin1Char('.') + extension;
}
