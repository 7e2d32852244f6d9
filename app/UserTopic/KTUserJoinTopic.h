/*
 * Declares the participants screen, which is the data source and delegate of its own table. The
 * rows live in m_paging and nowhere else; the screen adds the topic's id, the views and the follow
 * handling. Set the topic's id first, then let the screen load: each page request reads the id
 * anew.
 */
#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "UserTopic/KTUserJoinListItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>

// A topic's participants ("TA们在这里"), ten at a time, each with a follow button. A
// follow tells the account server and then sends the participant a relation notice.
class KTUserJoinTopic : public KTViewController,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate {
    Q_OBJECT
public:
    using ItemList = QList<KTUserJoinListItemPtr>;

    explicit KTUserJoinTopic(QObject* parent = nullptr);
    ~KTUserJoinTopic() override;

    QString topicID() const { return m_topicID; }
    // Changing the id neither clears the rows nor asks for new ones; call loadJoinTopicData() for
    // that.
    void setTopicID(const QString& id) { m_topicID = id; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void loadJoinTopicData();
    void loadJoinTopicMoreInfo();
    kit::View* viewBG();
    kit::TableView* joinHereTable();
    // The paging's own rows, not a copy: a change made through this reference shows in the table
    // only after a reload.
    ItemList& joinListArray() { return m_paging.rows(); }
    qint64 joinPageIndex() const { return m_paging.pageIndex(); }
    KTPagedListCore& paging() { return m_paging; }

    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

    // Finds the row from the sender's tag, so the button must have been tagged by
    // cellForRowAtIndexPath().
    void onClickAttention(kit::Button* sender);
    void attentionUserAdd(const KTUserJoinListItemPtr& item);
    void attentionUserCancel(const KTUserJoinListItemPtr& item);
    void sendMessageFailAlertView();

private:
    void setNavigationBar();
    void initSubViews();
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void reloadRows();

    QString m_topicID;
    KTPagedList<KTUserJoinListItemPtr> m_paging;
    // Null until viewBG() and joinHereTable() first build them; go through those accessors unless
    // null is wanted.
    QPointer<kit::View> m_viewBG;
    QPointer<kit::TableView> m_joinHereTable;
};
