/*
 * Hands out web views through one process-wide creator function, which setCreator replaces, and
 * builds a FakeWebView for as long as that function is empty.
 */
#include "kit/web/WebViewFactory.h"

#include "kit/web/FakeWebView.h"

namespace kit {

namespace {
WebViewFactory::Creator& creator()
{
    static WebViewFactory::Creator c;
    return c;
}
}  // namespace

WebView* WebViewFactory::create(QWidget* parent)
{
    if (creator())
        return creator()(parent);
    return new FakeWebView(parent);
}

void WebViewFactory::setCreator(Creator c)
{
    creator() = std::move(c);
}

bool WebViewFactory::createsFakes()
{
    return !creator();
}

}  // namespace kit
