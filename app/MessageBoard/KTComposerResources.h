#pragma once

// The composer's artwork (resources/composer.qrc, with the board's and the arrow of the
// account screens) sits in the static app library, so its resources are linked only when
// asked for: the composer's screens call load() first.
class KTComposerResources {
public:
    static void load();
};
