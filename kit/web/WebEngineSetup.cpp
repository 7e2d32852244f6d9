/*
 * Sets the application attribute for shared OpenGL contexts and registers a creator that returns a
 * new EngineWebView.
 */
#include "kit/web/WebEngineSetup.h"

#include "kit/web/EngineWebView.h"
#include "kit/web/WebViewFactory.h"

#include <QCoreApplication>

namespace kit {

void prepareWebEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void useWebEngine()
{
    WebViewFactory::setCreator([](QWidget* parent) -> WebView* { return new EngineWebView(parent); });
}

}  // namespace kit
