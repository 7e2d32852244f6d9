#pragma once

#include "Common/KTViewController.h"
#include "PrivateChat/BaseClass/KTBaseModel.h"

#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>

// The screen of a people list: one table of records, each row made by the row class the
// cell factory picks for its record (blocked users, nearby people, fans).
class KTBaseIMViewController : public KTViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTBaseIMViewController(QObject* parent = nullptr);
    ~KTBaseIMViewController() override;

    // The records, one per row in row order.
    QList<KTBaseModelPtr>& dataSource() { return m_dataSource; }
    kit::TableView* tableView() const { return m_tableView; }

    void loadView() override;
    void viewDidLoad() override;

    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;

    QObject* hardCode() const { return nullptr; }

protected:
    KTBaseModelPtr recordAt(int row) const;

    QList<KTBaseModelPtr> m_dataSource;
    QPointer<kit::TableView> m_tableView;
};
