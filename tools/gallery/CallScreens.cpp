// The call screen: incoming, outgoing, connected with its time and controls, and a video
// call with the camera's preview (the test source). The statistics panel is a developer's
// view that no setting the user reaches turns on, so it is left out.
#include "Pages.h"

#include "Common/KTStringsTable.h"
#include "PrivateChat/SubClass/Call/CallViewController.h"
#include "support/AppFixture.h"

#include "kit/core/Clock.h"
#include "kit/messaging/InProcessCallManager.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Window.h"

namespace gallery {

namespace {

enum class Shown { Incoming, Outgoing, Connected, Video };

QImage callScreen(kit::VirtualClock& clock, Shown shown)
{
    kt::test::AppFixture fixture;
    // The fixture starts from no strings table; the program has its own.
    KTInstallStringsTable();
    kit::Messaging::sharedInstance().reset();
    auto& calls = static_cast<kit::InProcessCallManager&>(*kit::Messaging::sharedInstance().callManager());
    const bool video = shown == Shown::Video;
    if (video)
        kit::CaptureDevice::setTestSource(kit::TestCameraSource());
    QImage image;
    {
        kit::Window window;
        auto* root = new kit::ViewController;
        window.setRootViewController(root);
        window.makeKeyAndVisible();
        auto session = calls.incomingCall(QStringLiteral("kt_bob"),
                                          video ? kit::CallSessionType::Video : kit::CallSessionType::Audio);
        session->connectType = kit::CallConnectType::Direct;
        auto* screen = new CallViewController(session, shown == Shown::Incoming);
        root->presentViewController(screen, false);
        settle(clock, 2);
        if (shown == Shown::Connected || video) {
            calls.changeStatus(session, kit::CallSessionStatus::Connected,
                               kit::CallStatusChangedReason::Null);
            settle(clock, 2);
            clock.advance(65);
        }
        image = grab(window, clock, 0.5);
        // The close's last steps run while the window is still there.
        calls.asyncEndCall(session->sessionId, kit::CallStatusChangedReason::Hangup);
        settle(clock, 4);
    }
    kit::CaptureDevice::setTestSource(std::nullopt);
    kit::Messaging::sharedInstance().reset();
    return image;
}

const PageRegistrar callScreens([] {
    return QList<Page>{
        {QStringLiteral("call-incoming"),
         [](kit::VirtualClock& clock) { return callScreen(clock, Shown::Incoming); }},
        {QStringLiteral("call-outgoing"),
         [](kit::VirtualClock& clock) { return callScreen(clock, Shown::Outgoing); }},
        {QStringLiteral("call-connected"),
         [](kit::VirtualClock& clock) { return callScreen(clock, Shown::Connected); }},
        {QStringLiteral("call-video"),
         [](kit::VirtualClock& clock) { return callScreen(clock, Shown::Video); }},
    };
});

}  // namespace

}  // namespace gallery
