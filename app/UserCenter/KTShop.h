#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <functional>

class KTAccessNetInfo;
class QObject;
class QWidget;

// What the shop's screens share: the screen's measures, the session, the loading view and
// activity indicator around a request, the notice box and the network toast.
namespace KTShop {

double W();
double H();
// The width over 320 points, and the system font one point larger on wider screens.
double s();
QFont font(double small);
KTAccessNetInfo& session();

// Starts the loading view (owned by `screen`) and the activity indicator for one request;
// the answer calls what this returns, which stops both and says whether the screen lives.
std::function<bool()> startLoading(QObject* screen, const QString& text);
// A notice box over `frame` in `view`; `then` runs when it goes.
void showNotice(
    QWidget* view, const QRectF& frame, const QString& text, int type, std::function<void()> then = [] {});
void showNetworkToast(QWidget* view);

}  // namespace KTShop
