#pragma once

#include "Shop/KTChangeAddressAlertView.h"
#include "kit/ui/Forward.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>

// What the package screen lends the choice of the purchase address; the pop-up hands the
// chosen address to it as its delegate.
class KTPackageAddressHost : public KTChangeAddressAlertViewDelegate {
public:
    // The address the screen opened on, the pop-up's first row.
    virtual QString openingAddress() = 0;
    virtual QWidget* addressNoticeView() = 0;
    // The view the pop-up is made in.
    virtual kit::View* addressPopupParent() = 0;
    // The session is over (its notice has gone).
    virtual void addressSessionEnded() = 0;
};

// The choice of the purchase address: a pop-up of the addresses the order server says the
// user bought at before, under the one the screen opened on; without any, the compact
// pop-up of that one alone. Owned by the package screen.
class KTPackageAddress : public QObject {
    Q_OBJECT
public:
    KTPackageAddress(KTPackageAddressHost* host, QObject* parent);

    void onClickChangeAddress();
    void onClickCancel();

private:
    void historyAnswered(const QJsonValue& reply, KTChangeAddressAlertView* popup);

    KTPackageAddressHost* m_host;
    QPointer<KTChangeAddressAlertView> m_popup;
};
