#pragma once

class KTAccessNetInfo;
class KTUserAccountInterface;

namespace kit {
class ChatManager;
}  // namespace kit

// The app's shared services under short names, for the sources that use them often
// (`using KTApp::session;`). Declarations only: code without widgets includes this, not
// the screens' headers, and the class of what it uses.
namespace KTApp {

KTAccessNetInfo& session();
KTUserAccountInterface& account();
// The shared messaging client's chat manager.
kit::ChatManager* chatManager();

}  // namespace KTApp
