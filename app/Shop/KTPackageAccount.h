#pragma once

#include "kit/ui/AlertView.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

namespace kit {
struct Notification;
}

// What the package screen lends the choice of the account to credit.
class KTPackageAccountHost {
public:
    virtual ~KTPackageAccountHost() = default;
    // The account the packages are bought for now.
    virtual QString accountNumber() const = 0;
    virtual QWidget* accountNoticeView() = 0;
    // The account server accepted a friend's number: it is the account now.
    virtual void friendAccountChosen(const QString& number) = 0;
    // The user's own number was given (its notice has gone).
    virtual void ownAccountChosen(const QString& number) = 0;
    // The session is over (its notice has gone).
    virtual void accountSessionEnded() = 0;
};

// The account a package is bought for: the dialog that asks for a number (11 characters at
// most, checked 0.2 s after the dialog closed) and the account server's check of it. Owned
// by the package screen, so an answer that comes after the screen went is dropped.
class KTPackageAccount : public QObject, public kit::AlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kAccountAlertTag = 3451;

    KTPackageAccount(KTPackageAccountHost* host, QObject* parent);
    ~KTPackageAccount() override;

    // Shows the dialog, filled with the account's number.
    void onClickChangeAccount();
    void dealWithMobileNumber(const QString& number);
    void clickedButtonAtIndex(kit::AlertView* alertView, int buttonIndex) override;

private:
    void textViewEditChanged(const kit::Notification& notification);
    void phoneCheckAnswered(const QJsonValue& reply, const QString& number, bool friendNumber);
    void showNotice(
        const QString& text, int type, std::function<void()> then = [] {});

    KTPackageAccountHost* m_host;
    QPointer<kit::AlertView> m_accountAlert;
};
