#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QWidget;

// The browser engine's page as its module (kit/webengine) hands it to the kit's engine
// view. Header-only on purpose: the module implements it with Qt WebEngine and plain
// C++ and never calls into the kit, so the engine (with Quick and Qml under it) loads
// only when the first web view is made.
namespace kit {

class WebEngineBridge {
public:
    // What the page tells its owner; each runs on the GUI thread.
    struct Hooks {
        // Every navigation, frames included (engine navigation type); false refuses it.
        std::function<bool(const QUrl& url, int engineType, bool isMainFrame)> acceptNavigation;
        std::function<void()> loadStarted;
        std::function<void(bool ok)> loadFinished;
        std::function<void(const QPointF& position, const QSizeF& contentsSize)> scrolled;
        // The page asks to enter (`on`) or leave full screen, from a frame of `origin`;
        // false refuses it.
        std::function<bool(const QUrl& origin, bool on)> fullScreen;
        // The user pressed, touched or typed in the page (the engine's widgets take the
        // input, not the owner's).
        std::function<void()> userInput;
        // The CAs (PEM) that a page's certificate may lead to beyond the system store,
        // asked when the engine does not trust one: the page loads only when its chain
        // verifies up to one of them (kit/webengine/WebCertificatePolicy.h); none, or no
        // hook, refuses it.
        std::function<QByteArray()> extraCa;
    };

    virtual ~WebEngineBridge() = default;

    // The engine's widget, a child of the parent given at creation.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual void setHtml(const QString& html, const QUrl& baseURL) = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // `done` runs later with the script's value; never inside the call.
    virtual void runJavaScript(const QString& script, std::function<void(const QVariant&)> done) = 0;
    virtual void setZoomFactor(double factor) = 0;
    virtual QPointF scrollPosition() const = 0;
    virtual QSizeF contentsSize() const = 0;
    virtual QImage grab() = 0;

    // The engine's navigation types that the kit names.
    enum EngineNavigationType { LinkClicked = 0, Typed = 1, FormSubmitted = 2, BackForward = 3, Reload = 4 };
};

// The module's entry: a new page under `parent`, reporting through `hooks`.
using WebEngineBridgeCreate = WebEngineBridge* (*)(QWidget* parent, const WebEngineBridge::Hooks& hooks);
inline constexpr const char* kWebEngineModule = "kit_webengine";
inline constexpr const char* kWebEngineEntry = "kt_webengine_create";

}  // namespace kit
