/*
 * Resolves the engine's entry point on first use and keeps the result, even a null one, for later
 * calls.
 */
#include "kit/media/MediaEngine.h"

#include "kit/core/OnDemand.h"

namespace kit {

MediaEngine* MediaEngine::shared()
{
    static MediaEngine* const engine = [] {
        const auto entry = reinterpret_cast<MediaEngineEntry>(OnDemand::resolve(kMediaModule, kMediaEntry));
        return entry ? entry() : nullptr;
    }();
    return engine;
}

}  // namespace kit
