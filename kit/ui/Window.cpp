#include "kit/ui/Window.h"

#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

namespace kit {

QRectF Window::defaultFrame()
{
    return Screen::mainScreen().bounds();
}

Window::Window(const QRectF& frame) : View(frame)
{
    setBackgroundColor(Qt::black);
    Application::sharedApplication().addWindow(this);
}

Window::~Window()
{
    Application::sharedApplication().removeWindow(this);
    if (m_root) {
        ViewController* root = m_root;
        m_root = nullptr;
        if (root->parent() == this)
            delete root;
    }
}

void Window::setRootViewController(ViewController* controller)
{
    if (m_root == controller)
        return;
    QPointer<ViewController> old = m_root;
    const bool onScreen = isVisible();
    if (old) {
        // A replaced root takes what it presented with it.
        if (old->presentedViewController())
            old->dismissViewControllerAnimated(false);
        if (onScreen)
            old->beginAppearanceTransition(false, false);
    }
    m_root = controller;
    if (controller) {
        if (!controller->parent())
            controller->setParent(this);
        View* v = controller->view();
        v->setParent(this);
        v->setFrame(bounds());
        v->lower();
        v->show();
        if (onScreen)
            controller->beginAppearanceTransition(true, false);
    }
    if (old) {
        if (onScreen)
            old->endAppearanceTransition();
        if (old->isViewLoaded())
            old->view()->hide();
        if (old->parent() == this) {
            old->setParent(nullptr);
            releaseController(old);
        }
    }
    if (controller && onScreen)
        controller->endAppearanceTransition();
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    show();
}

void Window::makeKeyWindow()
{
    Application::sharedApplication().setKeyWindow(this);
}

bool Window::isKeyWindow() const
{
    return Application::sharedApplication().keyWindow() == this;
}

QObject* Window::nextResponder() const
{
    return &Application::sharedApplication();
}

void Window::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    if (m_root && !m_root->isVisible()) {
        m_root->beginAppearanceTransition(true, false);
        m_root->endAppearanceTransition();
    }
}

void Window::layoutSubviews()
{
    if (m_root && m_root->isViewLoaded())
        m_root->view()->setFrame(bounds());
}

}  // namespace kit
