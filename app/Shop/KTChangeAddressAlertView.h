#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>

// Told which purchase address was picked: section 0 the located one (a dictionary with
// "channel_name" only), section 1 an earlier one (the server's entry as it came).
class KTChangeAddressAlertViewDelegate {
public:
    virtual ~KTChangeAddressAlertViewDelegate() = default;
    virtual void changeAddressWithChannelDictionary(const QJsonObject& channel, qint64 section) = 0;
};

// The purchase-address pop-up: the located address and, below it, the addresses where the
// user bought before (the order server's history answer, handed over whole). A row tap
// tells the delegate and removes the pop-up; "取消" gets its action from the creator.
class KTChangeAddressAlertView : public kit::View,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr unsigned kCompactStyle = 2;

    KTChangeAddressAlertView(const QRectF& frame, const QString& title);

    KTChangeAddressAlertViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTChangeAddressAlertViewDelegate* delegate) { m_delegate = delegate; }
    // [located address] or [located address, history answer].
    QJsonArray dataAry() const { return m_dataAry; }
    void setDataAry(const QJsonArray& data) { m_dataAry = data; }

    kit::View* backView();
    kit::Label* titleLabel();
    kit::View* linview();
    kit::TableView* table() const { return m_table; }
    kit::Button* cancelBtn() const { return m_cancelBtn; }

    // Centres the pop-up on `container`, adds it on top and lays out the box: style 2 the
    // compact box (located address only), any other the full one.
    void show(QWidget* container, unsigned style);

    int numberOfSectionsInTableView(kit::TableView*) override;
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int) override { return 30; }
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override;
    double heightForFooterInSection(kit::TableView*, int section) override;
    QWidget* viewForFooterInSection(kit::TableView*, int section) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void initSubviewsWithTitle(const QString& title);
    // The history entries shown: no more than "count" says and the list holds.
    int historyCount() const;
    QJsonArray historyList() const;

    kit::WeakDelegate<KTChangeAddressAlertViewDelegate> m_delegate;
    QJsonArray m_dataAry;
    QPointer<kit::View> m_backView;
    QPointer<kit::Label> m_titleLabel;
    QPointer<kit::View> m_linview;
    QPointer<kit::TableView> m_table;
    QPointer<kit::Button> m_cancelBtn;
};
