#pragma once

class KTAccessNetInfo;
class KTUserAccountInterface;

namespace kit {
class ChatManager;
}  // namespace kit

// The app's shared services under short names, for the sources that use them often
// (`using KTApp::session;`). Declarations only, each defined beside its class: code
// without widgets includes this and the header of the class it uses, never a screen's.
namespace KTApp {

KTAccessNetInfo& session();
KTUserAccountInterface& account();
// The shared messaging client's chat manager.
kit::ChatManager* chatManager();

}  // namespace KTApp
