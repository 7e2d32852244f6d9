/*
 * Resolves the codec's entry once and keeps the answer, so a failed load is not tried again.
 */
#include "kit/media/AmrCodec.h"

#include "kit/core/OnDemand.h"

namespace kit {

const AmrCodec* AmrCodec::shared()
{
    static const AmrCodec* const codec = [] {
        const auto entry = reinterpret_cast<AmrCodecEntry>(OnDemand::resolve(kAmrModule, kAmrEntry));
        return entry ? entry() : nullptr;
    }();
    return codec;
}

}  // namespace kit
