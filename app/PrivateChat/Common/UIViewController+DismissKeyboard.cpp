/*
 * Lets a tap on a screen's view close the keyboard while it is up. Two notification observers
 * share one pointer: the showing one adds a tap recogniser and the hiding one removes it.
 */
#include "PrivateChat/Common/UIViewController+DismissKeyboard.h"

#include "kit/core/NotificationCenter.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <QPointer>
#include <memory>

namespace UIViewControllerDismissKeyboard {

// Call once per screen: each call has its own observers and pointer, so a second would add a
// second recogniser.
void setupForDismissKeyboard(kit::ViewController* screen)
{
    if (!screen)
        return;
    QPointer<kit::ViewController> weak(screen);
    // The recogniser in place while the keyboard is up; the view owns it.
    auto tap = std::make_shared<QPointer<kit::TapGestureRecognizer>>();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserverForName(
        kit::UIKeyboardWillShowNotification, nullptr, true,
        [weak, tap](const kit::Notification&) {
            // The show notification may come again while the keyboard is up; this keeps a single
            // recogniser.
            if (!weak || *tap)
                return;
            auto* recognizer = new kit::TapGestureRecognizer;
            recognizer->addAction(weak,
                                  [weak](kit::GestureRecognizer*) { tapAnywhereToDismissKeyboard(weak); });
            kit::addGestureRecognizer(weak->view(), recognizer);
            *tap = recognizer;
        },
        screen);
    center.addObserverForName(
        kit::UIKeyboardWillHideNotification, nullptr, true,
        [weak, tap](const kit::Notification&) {
            if (weak && *tap)
                kit::removeGestureRecognizer(weak->view(), *tap);
            *tap = nullptr;
        },
        screen);
}

void tapAnywhereToDismissKeyboard(kit::ViewController* screen)
{
    // The callback passes a weak pointer, which is null once the screen is gone.
    if (screen)
        screen->view()->endEditing(true);
}

}  // namespace UIViewControllerDismissKeyboard
