#pragma once

#include "Common/KTViewController.h"
#include "UserCenter/KTUserCenterHelpModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>

// The help: frequently asked questions, each opening its answer under it (one at a time).
// The built-in list shows at once; the API server's list replaces it when it answers.
// An item with a picture help shows a line that opens it in the in-app web page.
class KTUserCenterHelp : public KTViewController,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate {
    Q_OBJECT
public:
    // A row's buttons are tagged with their base plus the row.
    enum Tag : int { kButtonTagBase = 50567, kWebButtonTagBase = 60567 };

    explicit KTUserCenterHelp(QObject* parent = nullptr);
    ~KTUserCenterHelp() override;

    kit::View* BGView();
    kit::TableView* helpTableView();
    const QList<KTUserCenterHelpModelPtr>& objlistArray() const { return m_items; }
    int buttonTag() const { return m_buttonTag; }

    void viewDidLoad() override;
    void onclickLeftButtonItem();
    void helpListInfoInit();
    void getHelpList();
    void onclickButton(kit::Button* button);
    void onclickWebButton(kit::Button* button);
    static double calculateCellHeightWithText(const QString& text);

    int numberOfRowsInSection(kit::TableView*, int) override { return int(m_items.size()); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;

private:
    void helpListAnswered(const QJsonValue& reply);

    QPointer<kit::View> m_BGView;
    QPointer<kit::TableView> m_helpTableView;
    QList<KTUserCenterHelpModelPtr> m_items;
    int m_buttonTag = 0;
};
