#pragma once

#include "Common/KTViewController.h"
#include "Shop/KTPayingScreen.h"
#include "Shop/KTRechargeListModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>

// The user's phone-credit recharges as the order server lists them, one card each, loaded
// once. An unpaid one can be paid now: its pay data are asked again and handed to the
// payment dispatch.
class KTRechargeRecord : public KTViewController,
                         public KTPayingScreen,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTRechargeRecord(QObject* parent = nullptr);
    ~KTRechargeRecord() override;

    kit::View* backgroundView();
    kit::TableView* recordList();
    const QList<KTRechargeListModel>& listArray() const { return m_listArray; }

    void viewDidLoad() override;
    void setNavigationBar();
    void onClickLeftButtonItem();
    void initSubViews();
    void loadRecordListData();
    void onClickWaitForPay(kit::Button* button);
    void checkRechargeStatusWithOrderID(const QString& orderId);

    // Paying.
    Kind payingKind() const override { return Kind::RechargeRecords; }
    QWidget* paymentNoticeView() override { return backgroundView(); }
    void entryPaymentWithPayInfo(const QJsonValue& payInfo, const QString& orderId);

    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_listArray.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;

private:
    void listAnswered(const QJsonValue& reply);

    QList<KTRechargeListModel> m_listArray;
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_recordList;
};
