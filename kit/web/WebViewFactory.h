#pragma once

#include <QWidget>
#include <functional>

// Screens create their web views here. The default is the in-process test double
// (FakeWebView), so tests and tools need no browser engine; the application's start-up
// installs the real engine (kit/webengine) before any screen exists.
namespace kit {

class WebView;

class WebViewFactory {
public:
    using Creator = std::function<WebView*(QWidget* parent)>;
    static WebView* create(QWidget* parent = nullptr);
    // An empty creator restores the test double.
    static void setCreator(Creator creator);
    static bool createsFakes();
};

}  // namespace kit
