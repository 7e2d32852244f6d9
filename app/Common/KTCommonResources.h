#pragma once

// The common UI kit's artwork lives in a static library, whose resources are linked only
// when something asks for them: every class that shows it calls load() first.
class KTCommonResources {
public:
    static void load();
};
