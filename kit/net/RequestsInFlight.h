#pragma once

namespace kit {

// Requests of every HTTP client that are not over yet: sent and not answered, or answered
// and their callback not yet run. Tests wait for it to fall to what the stand-in servers
// hold back, rather than for a fixed time.
int requestsInFlight();

}  // namespace kit
