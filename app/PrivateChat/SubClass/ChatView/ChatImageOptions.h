#pragma once

// The options every photo of the conversation goes out with: JPEG quality 0.6.
class ChatImageOptions {
public:
    double compressionQuality = 1.0;
};
