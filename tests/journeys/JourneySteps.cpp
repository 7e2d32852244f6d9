#include "JourneySteps.h"

#include <algorithm>

namespace kt::journeys {

bool passGuide(App& app, App::Where where)
{
    // The guide covers the window; its pages are swiped from right to left.
    if (!app.waitFor([](const Scene& s) { return !s.widgets.isEmpty() && s.widgets.size() > 3; },
                     QStringLiteral("the first screen"), where))
        return false;
    const QRect window = app.scene().widgets.first().rect;
    const QPoint right(window.width() * 4 / 5, window.height() / 2);
    const QPoint left(window.width() / 5, window.height() / 2);
    for (int page = 0; page < 2; ++page)
        if (!app.drag(right, left, where))
            return false;
    return app.tap(QStringLiteral("立即体验"), where) && app.waitGone(QStringLiteral("立即体验"), where);
}

bool logIn(App& app, const QString& phone, App::Where where)
{
    const auto field = [&app](const QString& placeholder) {
        const auto t = app.scene().find(placeholder);
        return t ? t->rect.center() : QPoint();
    };
    if (!app.waitForAll({QStringLiteral("请输入手机号"), QStringLiteral("请输入密码")}, where))
        return false;
    if (!app.typeInto(field(QStringLiteral("请输入手机号")), phone, where) ||
        !app.typeInto(field(QStringLiteral("请输入密码")), QStringLiteral("journey-pass"), where))
        return false;
    return app.tap(QStringLiteral("登录"), where) && app.waitFor(QStringLiteral("我的"), where);
}

bool startLoggedIn(App& app, const QString& phone, App::Where where)
{
    return app.start(where) && passGuide(app, where) && logIn(app, phone, where);
}

bool openTab(App& app, const QString& title, App::Where where)
{
    return app.waitFor(
               [&title](const Scene& s) {
                   for (int bar : s.named(QStringLiteral("tabBar")))
                       for (const Text& t : s.widgets[bar].texts)
                           if (t.text == title && t.reachable)
                               return true;
                   return false;
               },
               QStringLiteral("the tab \"%1\"").arg(title), where) &&
           app.tap(title, where);
}

bool openMineRow(App& app, const QString& row, App::Where where)
{
    return openTab(app, QStringLiteral("我的"), where) && app.tap(row, where);
}

bool tapPaymentMethod(App& app, int index, App::Where where)
{
    QRect target;
    const bool found = app.waitFor(
        [&](const Scene& s) {
            const auto title = s.find(QStringLiteral("支付方式"));
            if (!title)
                return false;
            QList<QRect> methods;
            for (int i : s.ofClass(QStringLiteral("kit::Button"))) {
                const QRect r = s.widgets[i].rect;
                if (s.widgets[i].reachable && r.top() > title->rect.bottom() &&
                    r.top() < title->rect.bottom() + 60)
                    methods << r;
            }
            std::sort(methods.begin(), methods.end(),
                      [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
            if (index >= methods.size())
                return false;
            target = methods[index];
            return true;
        },
        QStringLiteral("the payment methods"), where);
    return found && app.tapAt(target.center(), where);
}

}  // namespace kt::journeys
