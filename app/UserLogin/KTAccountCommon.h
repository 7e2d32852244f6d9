#pragma once

#include "kit/ui/TextField.h"

#include <QJsonValue>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class KTAnimationView;
class QObject;
class QWidget;

namespace kit {
class Button;
}

// What the log-in, registration, reset and first-profile screens share: reading the
// account server's status, the length veto of their fields, their main button, and the
// three kinds of feedback (notice box, loading view, transfer-failure toast).
namespace KTAccount {

// Notification names (each value is its own name) and the reset notice's key.
inline const QString kKTEditMyInfoNotification = QStringLiteral("kKTEditMyInfoNotification");
inline const QString kKTUserForgetImputPasswordNotification =
    QStringLiteral("kKTUserForgetImputPasswordNotification");
inline const QString kKTUserForgetImputPasswordPhoneNumber =
    QStringLiteral("kKTUserForgetImputPasswordPhoneNumber");

inline const QString kNetworkFailureText = QStringLiteral("网络不太顺畅哦~");

// The "Result" of an account-server reply. Nothing when the reply is not a dictionary or
// its "Result" is missing, null or not a number: such a reply is never taken for success.
std::optional<qint64> resultOf(const QJsonValue& reply);

// Copies the reply's values under `keys` into the session fields of the same names, in that
// order, as their "%@" text. A missing or null value is skipped, never stored as "(null)".
// A user id stored tells the app whether another user signed in (KTAccountSwitch).
void storeSessionFields(const QJsonValue& reply, const QStringList& keys);

// The field veto: a deletion always passes; an insertion only while the new length
// (current − replaced + inserted, in UTF-16 units) stays within `limit`. Refused whole.
bool acceptsEdit(const QString& current, kit::TextRange range, const QString& replacement, int limit);

// The green-backed main button ("登录", "下一步", "完成"): white title, disabled at first.
kit::Button* mainButton(const QRectF& frame, const QString& title, double cornerRadius);

// The self-closing notice box over `frame` in `parent`; `then` runs when it closes (1.5 s)
// while `context` still lives.
void showNotice(QWidget* parent, const QRectF& frame, const QString& text, int kind, QObject* context,
                std::function<void()> then = {});

// The loading view over the whole window (with the status-bar activity indicator) while a
// request runs; stopLoading takes both away.
void startLoading(QPointer<KTAnimationView>& holder, const QString& text, QObject* owner);
void stopLoading(QPointer<KTAnimationView>& holder);

// The transfer-failure toast "网络不太顺畅哦~" on `view`.
void showNetworkFailure(QWidget* view);

}  // namespace KTAccount
