#pragma once

// AMR-NB speech coding, from the module that carries opencore-amr (kit/amr), loaded the
// first time a voice message is coded (kit/core/OnDemand.h). Header-only for the
// module, which uses plain C++ only and never calls into the kit.
namespace kit {

struct AmrCodec {
    // One frame is 20 ms: 160 samples of 8 kHz 16-bit mono speech.
    void* (*newEncoder)();  // no discontinuous transmission
    // Codes one frame at 12.2 kbit/s into `frame` (room for 64 bytes); the bytes written.
    int (*encode)(void* encoder, const short* speech, unsigned char* frame);
    void (*freeEncoder)(void* encoder);
    void* (*newDecoder)();
    // Decodes one frame (its header byte first) into 160 samples.
    void (*decode)(void* decoder, const unsigned char* frame, short* speech);
    void (*freeDecoder)(void* decoder);

    // The codec, its module loaded on first use; nullptr when the module cannot be loaded.
    static const AmrCodec* shared();
};

// The module's entry: the codec's functions.
using AmrCodecEntry = const AmrCodec* (*)();
inline constexpr const char* kAmrModule = "kit_amr";
inline constexpr const char* kAmrEntry = "kt_amr_codec";

}  // namespace kit
