#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "Shop/KTPayingScreen.h"
#include "Shop/KTRechargeAmount.h"
#include "Shop/KTRechargeHistory.h"
#include "Shop/KTSelectPayTypeView.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <QPointer>

// Phone-credit recharge: the user types an 11-digit number (or picks one from the
// history of recharged numbers), the API server says which amounts are sold for it and
// its operator, the user picks an amount and a payment service, and the order server's
// recharge order goes to the payment dispatch. The address book only labels the history.
// No screen opens it.
class KTPhoneRecharge : public KTViewController,
                        public KTPayingScreen,
                        public KTAlertViewDelegate,
                        public KTRechargeAmountDelegate,
                        public KTSelectPayTypeViewDelegate,
                        public kit::TextFieldDelegate,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTPhoneRecharge(QObject* parent = nullptr);
    ~KTPhoneRecharge() override;

    kit::View* backgroundView();
    kit::TextField* phoneText();
    kit::Label* rechargeLabel();
    KTRechargeAmount* amountView();
    KTSelectPayTypeView* popView();  // made at its first use
    KTSelectPayTypeView* popViewIfMade() const { return m_popView; }
    kit::TableView* historyRecord();
    QString rechargeNumber() const { return m_rechargeNumber; }
    QString mobileRegion() const { return m_mobileRegion; }
    const QList<KTRechargeHistory::Entry>& recordData();
    const QList<KTRechargeHistory::Entry>& phoneBooks() const { return m_phoneBooks; }

    void viewDidLoad() override;
    void setNavigationBar();
    void onClickLeftButtonItem();
    void onClickRightButtonItem();
    void initSubViews();
    void keyboardHide();
    void getMobileFeesetWithPhoneNumber(const QString& number);
    void textFieldDidChange(kit::TextField* field);
    void settingHistoryRecord(const QString& number);
    QString nameWithMobileInPhoneBook(const QString& number) const;
    void entryPhoneBook();
    void getContactsFromAddressBook();
    static QString machValidateMobile(const QString& value)
    {
        return KTRechargeHistory::machValidateMobile(value);
    }

    // Paying.
    Kind payingKind() const override { return Kind::PhoneRecharge; }
    QWidget* paymentNoticeView() override { return backgroundView(); }
    void entryPaymentWithPayType(const QString& payType, const QJsonValue& payInfo);

    // The number field.
    bool shouldChangeCharactersInRange(kit::TextField* field, kit::TextRange range,
                                       const QString& replacement) override;
    void textFieldDidBeginEditing(kit::TextField* field) override;
    // The amount grid and the pop-up.
    void KTRechargeAmountWithGoodID(const QString& goodID, const QString& originalPrice,
                                    const QString& discountPrice) override;
    void KTSelectPayTypeViewWithGoodID(const QString& goodID, const QString& originalPrice,
                                       const QString& discountPrice, const QString& payType) override;
    // The dialogs of a refused address book.
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;
    // The history list.
    int numberOfRowsInSection(kit::TableView*, int) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override { return 44; }
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;
    void scrollViewDidScroll(kit::ScrollView*) override { keyboardHide(); }

private:
    void feesetAnswered(const QJsonValue& reply, const QString& number);
    void orderAnswered(const QJsonValue& reply, const QString& payType, const QString& number);
    void accessAnswered(bool granted);
    void showHistory(bool shown);

    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TextField> m_phoneText;
    QPointer<kit::Label> m_rechargeLabel;
    QPointer<KTRechargeAmount> m_amountView;
    QPointer<KTSelectPayTypeView> m_popView;
    QPointer<kit::TableView> m_historyRecord;
    QString m_rechargeNumber;
    QString m_mobileRegion;
    KTRechargeHistory m_history;
    bool m_historyLoaded = false;
    QList<KTRechargeHistory::Entry> m_phoneBooks;
    // Counts the amount lookups; only the latest one's answer counts.
    quint64 m_lookup = 0;
};
