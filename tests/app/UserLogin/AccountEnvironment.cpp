/*
 * Builds and tears down the app around each account test and offers the helpers that act on and
 * read its screens. The constructor clears shared state, loads the session's secrets, registers
 * the screens opened by name and only then puts up the delegate and the key window; the destructor
 * undoes this from the window down. Time is split in two: timers run on the virtual clock, while
 * server replies arrive in real time and are waited for. The free functions below type into fields
 * and collect notices, dialogs and toasts from the widget tree.
 */
#include "AccountEnvironment.h"

#include "AppDelegate.h"
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTAppInterface.h"
#include "Common/KTNavigationController.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTVlogSingleton.h"
#include "KTTabBarController.h"
#include "UserLogin/KTUserLogin.h"
#include "kit/core/Log.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace kt::test {

namespace {

// These objects are shared across the process, so a session or client left by one test would show
// up in the next. It runs at both ends of an environment's life.
void dropSharedState()
{
    KTShared<KTAppInterface>::reset();
    KTShared<KTUserAccountInterface>::reset();
    KTAccessNetInfo::resetShared();
    KTVlogSingleton::resetShared();
}

}  // namespace

AccountEnvironment::AccountEnvironment()
{
    QVERIFY(servers.isValid());
    // Quiet: page views and request traces are not what these tests read.
    kit::Log::setSink([](const QString&) {});
    // Page views are not what these tests look at; they only need an answer.
    servers.api().setFallback([](const RecordedRequest&) {
        return Reply::json(QJsonObject{{"status", 200}});
    });
    dropSharedState();
    kit::Messaging::sharedInstance().reset();
    bool loaded = false;
    // Loading ends through a callback, so the constructor waits for it; otherwise a screen could
    // read the session before its secrets are in.
    KTAccessNetInfo::shareKTAccessNetInfo().loadSecrets([&loaded] { loaded = true; });
    QTRY_VERIFY(loaded);
    kit::Application::sharedApplication().setApplicationState(kit::Application::StateActive);
    // The log-in screen and the tab screen open each other by name, as in the app.
    kit::ScreenFactory::registerClass("KTUserLogin", [] { return new KTUserLogin; });
    kit::ScreenFactory::registerClass("KTTabBarController", [] { return new KTTabBarController; });
    delegate = std::make_unique<AppDelegate>();
    kit::Application::sharedApplication().setDelegate(delegate.get());
    window = std::make_unique<kit::Window>();
    window->makeKeyAndVisible();
}

AccountEnvironment::~AccountEnvironment()
{
    // The screens go first, while the delegate and the shared session they use still exist.
    // `settle` then runs the work they left due, and the application lets go of the delegate
    // before it is deleted.
    window.reset();
    settle();
    kit::Application::sharedApplication().setDelegate(nullptr);
    delegate.reset();
    kit::Messaging::sharedInstance().reset();
    dropSharedState();
}

kit::NavigationController* AccountEnvironment::show(kit::ViewController* root)
{
    auto* navigation = new KTNavigationController(root);
    window->setRootViewController(navigation);
    settle();
    return navigation;
}

void AccountEnvironment::settle()
{
    // The event loop turn in the middle may deliver events that put new work on the clock, so what
    // is due is run a second time.
    clock.advance(0);
    QTest::qWait(0);
    clock.advance(0);
}

void AccountEnvironment::advance(double seconds)
{
    clock.advance(seconds);
    settle();
}

bool AccountEnvironment::waitForAnswer()
{
    // First the servers' answers, with the virtual clock kept going meanwhile, then the network
    // indicator. False means that one of the two waits ran out.
    if (!waitForAnswers([this] { settle(); }))
        return false;
    return QTest::qWaitFor(
        [] { return !kit::Application::sharedApplication().isNetworkActivityIndicatorVisible(); },
        kt::test::kWaitMs);
}

void type(kit::TextField* field, const QString& text)
{
    field->becomeFirstResponder();
    // The cursor goes to the end so that the text is appended. Each character is a key press of
    // its own, so a full field refuses single characters, not the whole text.
    field->editor()->end(false);
    QTest::keyClicks(field->editor(), text);
}

void paste(kit::TextField* field, const QString& text)
{
    field->becomeFirstResponder();
    field->editor()->end(false);
    // Arrives as one edit, unlike `type`, so the field takes or refuses it as a whole. It replaces
    // the clipboard's content.
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(field->editor(), Qt::Key_V, Qt::ControlModifier);
}

void erase(kit::TextField* field, int count)
{
    field->becomeFirstResponder();
    field->editor()->end(false);
    for (int i = 0; i < count; ++i)
        QTest::keyClick(field->editor(), Qt::Key_Backspace);
}

QStringList notices(QWidget* parent)
{
    QStringList texts;
    // Notices and dialogs are the same class; the direct parent tells them apart. A box sitting
    // right on a window is a dialog, anything deeper is a notice.
    for (KTAlertView* box : parent->findChildren<KTAlertView*>())
        if (box->isVisible() && !qobject_cast<kit::Window*>(box->parentWidget()))
            texts << box->remindercontentText()->text();
    return texts;
}

QList<KTAlertView*> dialogs(QWidget* parent)
{
    QList<KTAlertView*> found;
    for (KTAlertView* box : parent->findChildren<KTAlertView*>())
        if (box->isVisible() && qobject_cast<kit::Window*>(box->parentWidget()))
            found << box;
    return found;
}

QStringList toasts(QWidget* view)
{
    QStringList texts;
    for (kit::Toast* toast : view->findChildren<kit::Toast*>())
        texts << toast->text();
    return texts;
}

bool loadingUp()
{
    // Looks through every window, and only a running animation counts: a loading view that has
    // stopped but still exists doesn't.
    for (kit::Window* window : kit::Application::sharedApplication().windows())
        for (KTAnimationView* view : window->findChildren<KTAnimationView*>())
            if (view->isAnimating())
                return true;
    return false;
}

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

}  // namespace kt::test
