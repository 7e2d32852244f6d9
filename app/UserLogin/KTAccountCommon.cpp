#include "UserLogin/KTAccountCommon.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "Common/KTViewController.h"
#include "UserLogin/KTLoginResources.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

#include <QHash>
#include <QJsonObject>

namespace KTAccount {

std::optional<qint64> resultOf(const QJsonValue& reply)
{
    return KTReply::result(reply, KTReply::Reading::NumberOnly).code();
}

void storeSessionFields(const QJsonValue& reply, const QStringList& keys)
{
    using Setter = void (KTAccessNetInfo::*)(const QString&);
    static const QHash<QString, Setter> setters{
        {"access_token", &KTAccessNetInfo::setAccess_token},
        {"channel_expires", &KTAccessNetInfo::setChannel_expires},
        {"channel_online", &KTAccessNetInfo::setChannel_online},
        {"nickname", &KTAccessNetInfo::setNickname},
        {"online_expires", &KTAccessNetInfo::setOnline_expires},
        {"uuid", &KTAccessNetInfo::setUuid},
        {"username", &KTAccessNetInfo::setUsername},
        {"channel_type", &KTAccessNetInfo::setChannel_type},
        {"channel_expires_date", &KTAccessNetInfo::setChannel_expires_date},
        {"imcloudid", &KTAccessNetInfo::setImcloudid},
        {"imcloudpwd", &KTAccessNetInfo::setImcloudpwd},
        {"avatar", &KTAccessNetInfo::setAvatar},
        {"sex", &KTAccessNetInfo::setSex},
        {"birthday", &KTAccessNetInfo::setBirthday},
        {"chan_id", &KTAccessNetInfo::setChan_id},
        {"router_mac", &KTAccessNetInfo::setRouter_mac},
    };
    const QJsonObject object = reply.toObject();
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    for (const QString& key : keys) {
        // Only a text (or a number's text) of a sane length: a list, a dictionary or a
        // megabyte of text is no session value.
        const QString text = kit::textField(object.value(key));
        const Setter setter = setters.value(key);
        if (setter && !text.isNull())
            (session.*setter)(text);
    }
}

bool acceptsEdit(const QString& current, kit::TextRange range, const QString& replacement, int limit)
{
    if (replacement.isEmpty())
        return true;
    return current.size() - range.length + replacement.size() <= limit;
}

kit::Button* mainButton(const QRectF& frame, const QString& title, double cornerRadius)
{
    KTLoginResources::load();
    auto* button = new kit::Button(frame);
    button->setTitle(title);
    button->setTitleColor(kit::Color::whiteColor());
    button->titleLabel()->setFont(KTStyle::titleFont());
    button->setCornerRadius(cornerRadius);
    button->setMasksToBounds(true);
    button->setBackgroundImage(kit::Image::named(QStringLiteral("NavigationBarBG")).stretchableImage(0, 0));
    button->setEnabled(false);
    return button;
}

void showNotice(QWidget* parent, const QRectF& frame, const QString& text, int kind, QObject* context,
                std::function<void()> then)
{
    auto* box = new KTAlertView(frame, text, kind);
    QPointer<QObject> guard(context);
    box->show(parent, [guard, then = std::move(then)] {
        if (guard && then)
            then();
    });
}

void startLoading(QPointer<KTAnimationView>& holder, const QString& text, QObject* owner)
{
    stopLoading(holder);
    KTViewController::setStatusBarNetworkActivity(true);
    holder = KTAnimationView::animationViewWithText(text, owner);
    holder->startAnimation();
}

void stopLoading(QPointer<KTAnimationView>& holder)
{
    KTViewController::setStatusBarNetworkActivity(false);
    if (holder)
        holder->stopAnimation();
    holder.clear();
}

void showNetworkFailure(QWidget* view)
{
    kit::Toast::show(view, kNetworkFailureText);
}

}  // namespace KTAccount
