#pragma once

#include "kit/ui/TableView.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class KTMyInforModel;
class KTProfileActionsHost;
namespace kit {
class View;
}

// The personal page's rows: the activity row (the own page's "查看更多动态", another
// user's "个人动态" with thumbnails), which opens the user's posts, and the five rows of
// basic information under "基本资料". The table's source and delegate; scrolling goes on
// to the page as `scrolled`.
class KTProfileRows : public QObject, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    KTProfileRows(KTProfileActionsHost* host, QObject* parent);
    ~KTProfileRows() override;

    // Activity row height: another user's page shows thumbnails.
    static double activityRowHeight(bool ownPage, double w);

    void setUser(const QString& uuid, bool ownPage);
    void setUserModel(const std::shared_ptr<KTMyInforModel>& record) { m_userModel = record; }
    kit::View* baseInfoBackgroundView();

    int numberOfSectionsInTableView(kit::TableView*) override { return 2; }
    int numberOfRowsInSection(kit::TableView*, int section) override { return section == 0 ? 1 : 5; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int section) override { return section == 0 ? 1 : 40; }
    QWidget* viewForHeaderInSection(kit::TableView*, int section) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void scrollViewDidScroll(kit::ScrollView* scrollView) override { emit scrolled(scrollView); }

signals:
    void scrolled(kit::ScrollView* scrollView);

private:
    KTProfileActionsHost* m_host;
    QString m_uuid;
    bool m_ownPage = false;
    std::shared_ptr<KTMyInforModel> m_userModel;
    QPointer<kit::View> m_baseInfoBackgroundView;
};
