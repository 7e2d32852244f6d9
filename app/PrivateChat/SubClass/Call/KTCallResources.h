#pragma once

// The call screen's artwork and ring (with the board's avatar placeholder), linked from
// the static app library when the screen first asks for them.
class KTCallResources {
public:
    static void load();
};
