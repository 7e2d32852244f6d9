#pragma once

#include "kit/core/Localization.h"
#include "kit/media/MediaError.h"

#include <optional>

// Errors of the device services: the code says the case; the domain is the text of its
// key, which has no string table, so the key itself is what callers show and log.
using EMError = std::optional<kit::MediaError>;

enum EMErrorType {
    EMErrorAudioRecordDurationTooShort = -100,
    EMErrorFileTypeConvertionFailure = -101,
    EMErrorAudioRecordStoping = -102,
    EMErrorAudioRecordNotStarted = -103,
    EMErrorNotFound = 1010,
    EMErrorInitFailure = 1035,
    EMErrorPlayFailure = 1037,
};

inline kit::MediaError EMMakeError(EMErrorType code, const char* key)
{
    return {kit::localized(QString::fromLatin1(key)), code};
}
