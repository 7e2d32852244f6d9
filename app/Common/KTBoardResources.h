#pragma once

// The message board's artwork lives in the static app library, whose resources are
// linked only when something asks for them: every class that shows it calls load() first.
class KTBoardResources {
public:
    static void load();
};
