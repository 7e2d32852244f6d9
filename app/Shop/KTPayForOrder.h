#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "Shop/KTPayingScreen.h"
#include "Shop/KTShopAnswers.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

class KTAnimationView;
class KTWriteOrderHeaderView;

// The order form: a package's details, the account it is bought for and the choice of
// payment service. "支付" first makes sure the phone can reach the payment service (a
// temporary Internet pass when little time is left), then creates the order and hands it
// to the payment dispatch; once the order server says it is paid and the account's new
// time is confirmed, the form pops. The package screen calls getOrderDetail… before it
// pushes the form.
class KTPayForOrder : public KTViewController,
                      public KTPayingScreen,
                      public KTAlertViewDelegate,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kKTAlertViewMoreOrderTag = 10000;

    explicit KTPayForOrder(QObject* parent = nullptr);
    ~KTPayForOrder() override;

    QString chan_userid() const { return m_chan_userid; }
    void setChan_userid(const QString& value) { m_chan_userid = value; }
    QString channelName() const { return m_channelName; }
    void setChannelName(const QString& value) { m_channelName = value; }
    QString payWay() const { return m_payWay; }
    QString accountNumber() const { return m_accountNumber; }
    QString channelId() const { return m_channelId; }
    QJsonObject orderDic() const { return m_orderDic; }

    kit::View* backgroundView();
    KTWriteOrderHeaderView* headerView();
    kit::TableView* tableView();
    kit::View* footerView();
    kit::Label* footerLabel();
    kit::Button* footerButton();

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void getOrderDetailWithChannelID(const QString& channelId, const QString& fid,
                                     const QString& accountNumber);
    static QString transformTimeBySecond(const QString& minutes);
    void payForOrder();
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

    // Paying.
    Kind payingKind() const override { return Kind::PayForOrder; }
    QWidget* paymentNoticeView() override { return backgroundView(); }
    void indentConfirmed() override;

    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_suitAddressArray.size()) + 1; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForFooterInSection(kit::TableView*, int) override { return 20; }
    QWidget* viewForFooterInSection(kit::TableView*, int) override;

private:
    void initSubviews();
    void detailsAnswered(const QJsonValue& reply, const QString& channelId, const QString& accountNumber);
    // Whether the details and the purchase address hold what an order needs.
    bool canOrder() const;
    void payIndent();
    void payIndentAndPay();
    void orderAnswered(const QJsonValue& reply);
    void showNotice(
        const QString& text, std::function<void()> then = [] {});
    void showNetworkToast();
    void setPayEnabled(bool enabled);

    QString m_orderTime;
    QString m_accountNumber;
    QString m_payWay = QStringLiteral("alipay");
    QString m_channelId;
    QJsonArray m_suitAddressArray;
    QJsonObject m_orderDic;
    QString m_chan_userid;
    QString m_channelName;
    // What the last details request left: its answer, or a failed transfer.
    KTPackageDetailsAnswer m_details;
    bool m_detailsFailed = false;

    QPointer<kit::View> m_backgroundView;
    QPointer<KTWriteOrderHeaderView> m_headerView;
    QPointer<kit::TableView> m_tableView;
    QPointer<kit::View> m_footerView;
    QPointer<kit::Label> m_footerLabel;
    QPointer<kit::Button> m_footerButton;
};
