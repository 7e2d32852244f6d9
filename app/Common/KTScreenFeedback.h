#pragma once

#include <QRectF>
#include <QString>
#include <functional>

class QObject;
class QWidget;

// What a screen shows around a server request: the loading view and the activity
// indicator while it runs, a notice box or the network toast after it.
namespace KTScreenFeedback {

// Starts the loading view (owned by `screen`) and the activity indicator for one request;
// the answer calls what this returns, which stops both and says whether the screen lives.
std::function<bool()> startLoading(QObject* screen, const QString& text);
// A notice box over `frame` in `view`; `then` runs when it goes.
void showNotice(
    QWidget* view, const QRectF& frame, const QString& text, int type, std::function<void()> then = [] {});
void showNetworkToast(QWidget* view);

}  // namespace KTScreenFeedback
