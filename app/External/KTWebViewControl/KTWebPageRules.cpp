#include "KTWebPageRules.h"

#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/web/WebView.h"

namespace KTWebPageRules {

bool isAccountServerPage(const QUrl& page)
{
    // The configured origin, all of it: another service on the same host is not the
    // account server.
    const QUrl account(kit::Settings::value(QStringLiteral("kKTAppPassportQuorin")));
    return !account.host().isEmpty() && kit::WebView::isSameWebOrigin(page, account);
}

QString screenTitleForPageTitle(const QString& pageTitle, bool* asksNewLogin)
{
    if (asksNewLogin)
        *asksNewLogin = false;
    if (pageTitle.contains(QStringLiteral("修改密码 - Olvano用户中心")))
        return QStringLiteral("修改密码");
    if (pageTitle.contains(QStringLiteral("提示信息 - Olvano用户中心"))) {
        if (asksNewLogin)
            *asksNewLogin = true;
        return QStringLiteral("提示信息");
    }
    if (pageTitle.contains(QStringLiteral("请求出错 - QUORIN")))
        return QStringLiteral("请求出错");
    return pageTitle;
}

bool pageWidthIsDynamic(const QString& viewportContent)
{
    if (viewportContent.isEmpty())
        return false;
    const QString v = QString(viewportContent).remove(QLatin1Char(' ')).toLower();
    for (const char* marker :
         {"maximum-scale=1", "user-scalable=no", "width=device-width", "initial-scale=1"})
        if (v.contains(QLatin1String(marker)))
            return true;
    return false;
}

QColor pageBackgroundColor(const QString& computedColor)
{
    if (computedColor.isEmpty() || !computedColor.contains(QLatin1String("rgb")))
        return Qt::white;
    QString v = computedColor;
    for (const char* junk : {"rgba", "rgb", "(", ")", " "})
        v.remove(QLatin1String(junk));
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() < 3 || (parts.size() > 3 && kit::intValue(parts[3]) == 0))
        return Qt::white;
    auto channel = [](const QString& text) { return qBound(0, kit::intValue(text), 255); };
    return QColor(channel(parts[0]), channel(parts[1]), channel(parts[2]));
}

void askPageWidthIsDynamic(kit::WebView* web, QObject* context, std::function<void(bool)> done)
{
    web->evaluateScript(
        kViewportScript, [done = std::move(done)](const QString& v) { done(pageWidthIsDynamic(v)); },
        context);
}

void askPageBackgroundColor(kit::WebView* web, QObject* context, std::function<void(const QColor&)> done)
{
    web->evaluateScript(
        kBackgroundScript, [done = std::move(done)](const QString& v) { done(pageBackgroundColor(v)); },
        context);
}

}  // namespace KTWebPageRules
