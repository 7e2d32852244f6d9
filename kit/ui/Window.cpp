#include "kit/ui/Window.h"

#include "kit/core/Clock.h"
#include "kit/core/Settings.h"
#include "kit/ui/Application.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Room beside each window on the desktop, its frame's borders included.
constexpr int kDesktopGap = 24;

// The top left of the window's frame in place `slot`, for a window `width` wide in
// `area`, kept inside it as far as it goes. Each place takes the window and a gap, which
// holds its frame's borders (unknown until it shows): the last keeps the gap from the
// edge too.
QPoint desktopSlot(int slot, int width, const QRect& area)
{
    const int step = width + kDesktopGap;
    const int x = area.left() + slot * step;
    return {std::max(area.left(), std::min(x, area.right() + 1 - step)), area.top()};
}

}  // namespace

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
    if (!m_placed && isWindow() && !isVisible())
        placeOnDesktop();
    keepPhoneSize();
    show();
}

void Window::keepPhoneSize()
{
    if (!isWindow())
        return;
    m_phoneSized = true;
    // Equal least and greatest sizes: window managers then offer neither resizing nor
    // maximising.
    setFixedSize(QSize(int(std::lround(frame().width())), int(std::lround(frame().height()))));
}

void Window::setFrame(const QRectF& frame)
{
    // A new phone size from code is the size the window keeps.
    if (m_phoneSized && isWindow())
        setFixedSize(QSize(int(std::lround(frame.width())), int(std::lround(frame.height()))));
    View::setFrame(frame);
}

void Window::changeEvent(QEvent* event)
{
    View::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_phoneSized)
        return;
    constexpr Qt::WindowStates kStretched = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (windowState() & kStretched)
        // Not from inside the change Qt is telling of.
        onNextTurn(this, [this, kStretched] { setWindowState(windowState() & ~kStretched); });
}

void Window::placeOnDesktop()
{
    m_placed = true;
    // Always a title of the window's own: with none, Qt names only the window manager's
    // UTF-8 name and leaves the older WM_NAME empty, which tools such as xdotool read.
    const QString instance = Settings::value(QStringLiteral("kitInstanceTitle")).trimmed();
    const QString app = QGuiApplication::applicationDisplayName();
    setWindowTitle(instance.isEmpty() ? app : app + QStringLiteral(" — ") + instance);
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int slot = std::max(0, Settings::value(QStringLiteral("kitWindowSlot")).toInt());
    // By the frame's corner, so that the title bar is on the screen.
    move(desktopSlot(slot, width(), screen->availableGeometry()));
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
