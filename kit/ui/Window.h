#pragma once

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

#include <QPointer>

// A top-level window of the application. Its root view controller's view fills it;
// views added later (dialogs, sheets, the loading view) stack above that view.
namespace kit {

class Window : public View {
    Q_OBJECT
public:
    explicit Window(const QRectF& frame = defaultFrame());
    ~Window() override;

    // The main screen's bounds.
    static QRectF defaultFrame();

    ViewController* rootViewController() const { return m_root; }
    // Replaces the root at once, without animation. The window keeps the controller
    // alive; a replaced root is let go, and what it presented is dismissed.
    void setRootViewController(ViewController* controller);

    // Shows the window. A top-level window on a desktop, the first time it shows, takes
    // its place and title there, so that two instances of the application side by side
    // (./run's demo peer beside the user) tell themselves apart. Settings: "kitWindowSlot",
    // the n-th place from the top left of the screen's free area, each beside the one
    // before (0 when unset); "kitInstanceTitle", shown beside the application's name
    // (nothing when unset).
    // On a desktop the window keeps the phone's size: it cannot be resized, and a
    // maximised or full-screen state is undone, so that no part of a screen, laid out for
    // the phone's width, stretches alone.
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    QObject* nextResponder() const override;
    void setFrame(const QRectF& frame) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void layoutSubviews() override;

private:
    void placeOnDesktop();
    void keepPhoneSize();

    QPointer<ViewController> m_root;
    bool m_placed = false;
    bool m_phoneSized = false;
};

}  // namespace kit
