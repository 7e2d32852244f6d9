#pragma once

// The people lists' artwork (and the board's avatars and sex icons they share) lives in
// the static app library, whose resources are linked only when something asks for them:
// every class that shows it calls load() first.
class KTPeopleResources {
public:
    static void load();
};
