#pragma once

// The account screens' artwork (resources/login.qrc) sits in the static app library, so its
// resources are linked only when asked for: every account screen calls load() first.
class KTLoginResources {
public:
    static void load();
};
