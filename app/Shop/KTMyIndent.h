#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "Shop/KTMyIndentList.h"
#include "Shop/KTPayingScreen.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>

class KTAnimationView;

// My orders: the user's package orders, one section each; an unpaid one can be cancelled
// or paid now (its pay data fetched again, after a temporary Internet pass when little
// time is left). A confirmed payment reloads the list. Cancel and pay now act on the
// order id taken when the button was tapped.
class KTMyIndent : public KTViewController,
                   public KTPayingScreen,
                   public KTAlertViewDelegate,
                   public kit::TableViewDataSource,
                   public kit::TableViewDelegate {
    Q_OBJECT
public:
    // The order buttons' tags start at their bases; the give-up dialog has its own.
    enum Tag : int { kCancelTagBase = 4501, kPayTagBase = 4502, kGiveUpOrderAlertTag = 4560 };

    explicit KTMyIndent(QObject* parent = nullptr);
    ~KTMyIndent() override;

    kit::View* backGround();
    kit::Label* bottomLabel();
    kit::TableView* table();
    kit::Label* noMoreIndentLabel();
    const KTMyIndentList& orders() const { return m_orders; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void getData();
    void cancelIndent(kit::Button* button);
    void payIndentWithButton(kit::Button* button);
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

    // Paying.
    Kind payingKind() const override { return Kind::MyIndent; }
    QWidget* paymentNoticeView() override { return backGround(); }
    void indentConfirmed() override { getData(); }

    int numberOfSectionsInTableView(kit::TableView*) override { return m_orders.count(); }
    int numberOfRowsInSection(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForFooterInSection(kit::TableView*, int) override { return 10; }

private:
    void initMyIndentView();
    void listAnswered(const QJsonValue& reply);
    void cancelAnswered(const QJsonValue& reply, const QString& orderId);
    void payIndent(kit::Button* button);
    void outsideOfInternetOfPayfor(kit::Button* button, const QString& orderId);
    void onClickLogout();
    void showNotice(
        const QString& text, int type, std::function<void()> then = [] {});
    void showNetworkToast();

    KTMyIndentList m_orders;
    QPointer<kit::View> m_backGround;
    QPointer<kit::Label> m_bottomLabel;
    QPointer<kit::TableView> m_table;
    QPointer<kit::Label> m_noMoreIndentLabel;
    QPointer<kit::Button> m_giveUpOrderBtn;
    QString m_giveUpOrderId;
};
