#pragma once

// The application's two steps to put the real browser engine behind kit::WebView.
// Neither loads the engine: that happens with the first web view a screen makes.
namespace kit {

// Before the QApplication object exists: the engine needs shared GL contexts.
void prepareWebEngine();
// After it exists: WebViewFactory creates engine views from now on.
void useWebEngine();

}  // namespace kit
