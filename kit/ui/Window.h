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

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;

    QObject* nextResponder() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void layoutSubviews() override;

private:
    QPointer<ViewController> m_root;
};

}  // namespace kit
