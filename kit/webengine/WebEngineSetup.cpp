/*
 * Readies Qt WebEngine through process-wide settings and points the view factory at engine views;
 * one flag records that the first step ran.
 */
#include "kit/webengine/WebEngineSetup.h"

#include "kit/web/WebViewFactory.h"
#include "kit/webengine/EngineWebView.h"

#include <QCoreApplication>
#include <QWebEngineUrlScheme>

namespace kit {

namespace {
bool& prepared()
{
    static bool done = false;
    return done;
}
}  // namespace

void prepareWebEngine()
{
    if (prepared())
        return;
    // Set before the work below, so a repeated call returns early and the scheme is registered
    // once.
    prepared() = true;
    QWebEngineUrlScheme scheme(EngineWebView::kProgressScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

void useWebEngine()
{
    WebViewFactory::setCreator([](QWidget* parent) -> WebView* { return new EngineWebView(parent); });
}

bool webEnginePrepared()
{
    return prepared();
}

}  // namespace kit
