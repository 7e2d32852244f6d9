#pragma once

// The application's two steps to put the real browser engine behind kit::WebView.
namespace kit {

// Before the QApplication object exists: registers the page-progress scheme
// ("webviewprogress") with the engine and shares GL contexts as the engine needs.
void prepareWebEngine();
// After it exists: WebViewFactory creates engine views from now on.
void useWebEngine();
// True once prepareWebEngine() ran.
bool webEnginePrepared();

}  // namespace kit
