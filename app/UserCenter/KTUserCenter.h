#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/TableView.h"

#include <QPointer>

// The "me" tab, the fourth tab's root (stand-in until the user centre is built): it
// pops its stack to its root when a forced new log-in asks, and offers the Internet
// packages ("上网套餐") once the hotspot reported a paid channel.
class KTUserCenter : public KTViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTUserCenter(QObject* parent = nullptr);
    QString className() const override { return QStringLiteral("KTUserCenter"); }

    // Whether the package rows show: once the hotspot reported a paid channel.
    static bool showsPackage();

    kit::TableView* tableView() const { return m_tableView; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    int numberOfRowsInSection(kit::TableView*, int) override { return showsPackage() ? 1 : 0; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    QPointer<kit::TableView> m_tableView;
};
