#include "kit/net/NetworkEngine.h"

#include "kit/core/OnDemand.h"

namespace kit {

NetworkEngine* networkEngine()
{
    // Asked once: a module that cannot be loaded is not looked for again.
    static NetworkEngine* const engine = [] {
        const auto create =
            reinterpret_cast<NetworkEngineCreate>(OnDemand::resolve(kNetworkModule, kNetworkEntry));
        return create ? create() : nullptr;
    }();
    return engine;
}

}  // namespace kit
