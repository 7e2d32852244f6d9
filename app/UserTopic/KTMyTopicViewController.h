#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "UserTopic/KTTopicListItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QPointer>

// The topics the user follows, ten a page, with their count above the list; a topic
// opens its page, and a follow changed there reloads the list.
class KTMyTopicViewController : public KTViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTMyTopicViewController(QObject* parent = nullptr);
    ~KTMyTopicViewController() override;

    kit::View* backgroundView();
    kit::TableView* myAttentionTableView();
    kit::View* myAttentionHeaderBG();
    kit::Label* myAttentionHeaderLabel();
    kit::Label* noMoreDataLable();
    QList<KTTopicListItemPtr>& myAttentionArray() { return m_list.rows(); }
    KTPagedListCore& paging() { return m_list; }
    bool isShowingEmptyState() const { return m_empty; }

    void viewDidLoad() override;
    void onclickLeftButtonItem();
    void loadMyTopicData();
    void loadMoreMyTopicData();

    int numberOfRowsInSection(kit::TableView*, int) override { return m_list.count(); }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

private:
    void initSubviews();
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void refused(const KTReply& answer);
    void failed();
    // The empty state is shown only while no topic is listed, and goes when topics come.
    void setEmptyState(bool empty);

    KTPagedList<KTTopicListItemPtr> m_list;
    QString m_topicnum;
    bool m_empty = false;
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_myAttentionTableView;
    QPointer<kit::View> m_myAttentionHeaderBG;
    QPointer<kit::Label> m_myAttentionHeaderLabel;
    QPointer<kit::Label> m_noMoreDataLable;
};
