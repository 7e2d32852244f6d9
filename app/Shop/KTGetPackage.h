#pragma once

#include "Common/KTViewController.h"
#include "Shop/KTPackageAccount.h"
#include "Shop/KTPackageAddress.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <optional>

class KTPacageHeaderView;
class KTPackageRefresh;

// The package screen, the way into the shop: the purchase address, the account to credit
// (the user's own number or a friend's that the account server accepted) and its Internet
// validity, and below them the packages sold at that address. Opened from a dialog
// ("AlertView") it sits at the root of a presented navigation stack, so its back item
// dismisses that presentation; otherwise the back item pops it.
class KTGetPackage : public KTViewController,
                     public KTPackageAddressHost,
                     public KTPackageAccountHost,
                     public kit::TableViewDataSource,
                     public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kAccountAlertTag = KTPackageAccount::kAccountAlertTag;

    explicit KTGetPackage(QObject* parent = nullptr);
    ~KTGetPackage() override;

    QString comeFrom() const { return m_comeFrom; }
    void setComeFrom(const QString& from) { m_comeFrom = from; }
    QString currentAddress() const { return m_currentAddress; }
    // Keeps the first address given for the screen's life.
    void setCurrentAddress(const QString& address);
    QString orderChannelID() const { return m_orderChannelID; }
    QString channelName() const { return m_channelName; }
    QString phoneNumber() const { return m_phoneNumber; }
    std::optional<QString> orderTime() const { return m_orderTime; }

    kit::View* backGroundView();
    kit::TableView* tableView();
    KTPacageHeaderView* pacageHeaderView();
    KTPackageRefresh* refresh() const { return m_refresh; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onClickLeftButtonItem();
    void myIndent();
    void getPackageDetail();
    void getInternetTime();
    void onClickBuyBackage(kit::Button* sender);
    void onClickChangeAccount();
    void onClickChangeAddress();
    void onClickCancel();
    void updateInternetTime();
    void dealWithMobileNumber(const QString& number);

    // The address.
    void changeAddressWithChannelDictionary(const QJsonObject& channel, qint64 section) override;
    QString openingAddress() override;
    QWidget* addressNoticeView() override { return backGroundView(); }
    kit::View* addressPopupParent() override { return view(); }
    void addressSessionEnded() override { loginAgain(); }

    // The account.
    QString accountNumber() const override { return m_phoneNumber; }
    QWidget* accountNoticeView() override { return backGroundView(); }
    void friendAccountChosen(const QString& number) override;
    void ownAccountChosen(const QString& number) override;
    void accountSessionEnded() override { onClickLogout(); }

    int numberOfRowsInSection(kit::TableView*, int) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    QString titleForHeaderInSection(kit::TableView*, int) override { return QStringLiteral("购买上网套餐"); }
    double heightForHeaderInSection(kit::TableView*, int) override { return 40; }
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void initPackageView();
    bool isPaidChannel() const;
    bool isOwnNumber() const;
    void packageListAnswered(const QJsonValue& reply);
    void internetTimeAnswered(const QJsonValue& reply);
    void internetTimeFailed();
    void onClickLogout();
    void setValidity(const QString& text);
    void showNotice(
        const QString& text, int type, const QRectF& frame, std::function<void()> then = [] {});
    void showNetworkToast();
    // A re-log-in asked for by an answer that came after the screen closed.
    static void loginAgainWithoutScreen();

    QString m_comeFrom;
    QString m_orderChannelID;
    QString m_channelName = QStringLiteral("OlvanoWiFi");
    QString m_phoneNumber;
    std::optional<QString> m_orderTime;
    QString m_chanUserId;
    std::optional<QJsonArray> m_datalistArray;
    QString m_currentAddress;
    QPointer<kit::View> m_backGroundView;
    QPointer<kit::TableView> m_tableView;
    QPointer<KTPacageHeaderView> m_pacageHeaderView;
    KTPackageAccount* m_account;
    KTPackageAddress* m_address;
    KTPackageRefresh* m_refresh = nullptr;
};
