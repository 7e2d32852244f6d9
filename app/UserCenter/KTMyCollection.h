#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "UserCenter/KTMyCollectionModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>

// My favourites: the posts the user keeps, ten a page, one section each. A tap opens the
// post's page; a long press offers to remove the post from the favourites, and the row
// goes once the server agreed. The removal acts on the post pressed, wherever it is then.
class KTMyCollection : public KTViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate,
                       public KTAlertViewDelegate,
                       public KTActionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kDeleteAlertTag = 1101;

    explicit KTMyCollection(QObject* parent = nullptr);
    ~KTMyCollection() override;

    kit::View* backGroundView();
    kit::TableView* tabelView();
    kit::Label* emptyData();
    QList<KTMyCollectionModelPtr>& dataArray() { return m_list.rows(); }
    KTPagedListCore& paging() { return m_list; }
    bool isShowingEmptyState() const { return m_empty; }
    QString pressedPostID() const { return m_pressedID; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void refreshData();
    void loadMoreData();
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);
    // The press on a row: remembers its post and opens the sheet.
    void pressRow(int section);
    void deleteCollection();

    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

    int numberOfSectionsInTableView(kit::TableView*) override { return m_list.count(); }
    int numberOfRowsInSection(kit::TableView*, int) override { return 1; }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView*, int) override { return 5; }
    double heightForFooterInSection(kit::TableView*, int) override { return 5; }
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void removalAnswered(const QJsonValue& reply, const QString& postID);
    void setEmptyState(bool empty);
    int sectionOf(const QString& postID);

    KTPagedList<KTMyCollectionModelPtr> m_list;
    bool m_empty = false;
    QString m_pressedID;
    QPointer<kit::View> m_backGroundView;
    QPointer<kit::TableView> m_tabelView;
    QPointer<kit::Label> m_emptyData;
};
