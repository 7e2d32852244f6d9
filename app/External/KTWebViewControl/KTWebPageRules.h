#pragma once

#include <QColor>
#include <QString>
#include <QUrl>
#include <functional>

class QObject;
namespace kit {
class WebView;
}

// How the web screen reads the pages it shows: the scripts it runs in them, and the
// rules that turn their answers into the screen's title, layout and colour.
namespace KTWebPageRules {

// Makes a loaded page ask for `%1` from a hidden frame, which tells the screen the page
// has finished.
inline const QString kLoadListenerScript = QStringLiteral(
    "window.addEventListener('load',function() { var iframe = document.createElement('iframe');"
    "iframe.style.display = 'none';iframe.src = '%1';document.body.appendChild(iframe);}, false);");
// The content of the page's viewport meta tag.
inline const QString kViewportScript = QStringLiteral(
    "(function() {var metaTags = document.getElementsByTagName('meta');for (i=0; i<metaTags.length; i++) "
    "{if (metaTags[i].name=='viewport') {return metaTags[i].getAttribute('content');}}})()");
// The computed background colour of the page's body.
inline const QString kBackgroundScript =
    QStringLiteral("window.getComputedStyle(document.body,null).getPropertyValue('background-color');");

// Whether `page` is one of the account server's own pages (the only ones whose titles
// rename the screen or end the session): the configured scheme, host and port.
bool isAccountServerPage(const QUrl& page);
// The screen's title for a finished account-server page titled `pageTitle`; sets
// *asksNewLogin when the page tells the user to log in again.
QString screenTitleForPageTitle(const QString& pageTitle, bool* asksNewLogin);
// Whether a viewport content follows the device width (the page is not scaled on a turn).
bool pageWidthIsDynamic(const QString& viewportContent);
// The page's colour from a computed "rgb(…)"/"rgba(…)" text; white for anything else or
// a transparent colour.
QColor pageBackgroundColor(const QString& computedColor);

// The two questions put to the page in `web`; the answer, read by the rules above, comes
// later and only while `context` lives.
void askPageWidthIsDynamic(kit::WebView* web, QObject* context, std::function<void(bool)> done);
void askPageBackgroundColor(kit::WebView* web, QObject* context, std::function<void(const QColor&)> done);

}  // namespace KTWebPageRules
