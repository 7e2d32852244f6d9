/*
 * Declares a settings screen that is its own table's data source and delegate. The rows are plain
 * data, copied from userArray() when the object is made, and the table methods answer from that
 * copy. The view getters create on first call, so calling one has a side effect.
 */
#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>

// The settings: change of password (the account server's page), the block list, clearing
// the image cache (its disk size shown), feedback, the about page, and log-out.
class KTSettingViewController : public KTViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
    Q_OBJECT
public:
    // Used both as the header height of each section and as the space above the log-out button, so
    // a change moves both.
    static constexpr double kSectionSpace = 20;

    // One table row. cellText is the title, cellState picks between the cache size and the arrow,
    // and describe selects the action on a tap.
    struct Row {
        QString cellText;
        QString cellState;
        QString describe;
    };

    explicit KTSettingViewController(QObject* parent = nullptr);
    ~KTSettingViewController() override;

    static QList<QList<Row>> userArray();
    // The cache row's size text: "%.1fM", "0.0M" for an empty cache.
    static QString cacheSizeText(double mebibytes);

    kit::View* backgroundView();
    kit::TableView* settingTableView();
    kit::View* footView();
    kit::Button* logoutButton();
    double cacheSize() const { return m_cacheSize; }

    void viewDidLoad() override;
    void onclickLeftButtonItem();
    void getUserImageCacheSize();
    void clearUserCache();
    void onClickLogout();

    int numberOfSectionsInTableView(kit::TableView*) override { return int(m_rows.size()); }
    int numberOfRowsInSection(kit::TableView*, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    double heightForHeaderInSection(kit::TableView*, int) override { return kSectionSpace; }
    QWidget* viewForHeaderInSection(kit::TableView*, int) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void initSubviews();
    void changePassword();
    static double measuredCacheSize();

    QList<QList<Row>> m_rows = userArray();
    // Weak pointers: they do not keep the views alive and turn null when a view is deleted.
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_settingTableView;
    QPointer<kit::View> m_footView;
    QPointer<kit::Button> m_logoutButton;
    // In mebibytes, as measured last, or 0 after a clearing. Changing it does not redraw the row.
    double m_cacheSize = 0;
};
