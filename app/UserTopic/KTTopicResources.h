#pragma once

// The artwork the topic screens show: their own, the post cards' and the bar items' they
// share with the board, and the arrows of the account screens. Compiled into the static
// app library, so linked only when asked for: every topic screen calls load() first.
class KTTopicResources {
public:
    static void load();
};
