#pragma once

#include <QString>

// An error of the audio services: a code and the domain text that callers log.
namespace kit {

struct MediaError {
    QString domain;
    int code = 0;
};

}  // namespace kit
