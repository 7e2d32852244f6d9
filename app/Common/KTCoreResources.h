#pragma once

// The app core's artwork (tab icons, navigation bar, refresh frames) lives in a static
// library, whose resources are linked only when something asks for them.
class KTCoreResources {
public:
    static void load();
};
