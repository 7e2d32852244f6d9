#pragma once

// The chat views' artwork (with the board's avatar placeholder and the common back arrow
// they share) lives in the static app library, whose resources are linked only when
// something asks for them: every chat view calls load() first.
class KTChatViewResources {
public:
    static void load();
};
