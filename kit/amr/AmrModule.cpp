// The module that carries opencore-amr: AMR-NB speech coding for voice messages.
#include "kit/media/AmrCodec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#include <QtGlobal>

namespace {

void* newEncoder()
{
    // The 0 turns discontinuous transmission off, so silence is coded as full speech frames too.
    return Encoder_Interface_init(0);
}

int encode(void* encoder, const short* speech, unsigned char* frame)
{
    // Takes 160 samples (20 ms at 8 kHz); MR122 yields 244 speech bits, so 32 bytes with the
    // header, and frame must hold that many.
    return Encoder_Interface_Encode(encoder, MR122, speech, frame, 0);
}

void decode(void* decoder, const unsigned char* frame, short* speech)
{
    Decoder_Interface_Decode(decoder, frame, speech, 0);
}

const kit::AmrCodec codec{
    newEncoder, encode, Encoder_Interface_exit, Decoder_Interface_init, decode, Decoder_Interface_exit};

}  // namespace

extern "C" Q_DECL_EXPORT const kit::AmrCodec* kt_amr_codec()
{
    return &codec;
}
