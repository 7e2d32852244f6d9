#pragma once

#include "Common/KTViewController.h"
#include "UserTopic/KTTopicListItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>

class KTTopicList;

// The topics tab, the second tab's root: all topics and the topics the user follows side
// by side in a paged scroll view under a two-segment switch, each list paged by 10 with
// its first page cached and a count header. The screen is thin: each list is a
// KTTopicList on the shared paged list; a row opens the topic's page by name.
class KTUserTopic : public KTViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    using ItemList = QList<KTTopicListItemPtr>;

    explicit KTUserTopic(QObject* parent = nullptr);
    ~KTUserTopic() override;

    void viewDidLoad() override;
    void setNavigationBar();
    void initSubViews();

    kit::ScrollView* contentView();
    kit::View* allTopicView();
    kit::View* myAttentionView();
    kit::TableView* allTopicTable();
    kit::TableView* myAttentionTable();
    kit::View* allTopicHeaderBG();
    kit::Label* allTopicHeader();
    kit::View* myAttentionHeaderBG();
    kit::Label* myAttentionHeader();
    ItemList& allTopicArray();
    ItemList& myAttentionArray();
    kit::SegmentedControl* segmented();
    qint64 allTopicPage() const;
    qint64 myAttentionPage() const;

    // --- switching lists ---
    void onSwitchSegmented(kit::SegmentedControl* segmented);
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;
    void settingCurrentScrollsToTop();
    // Selects a list as a tap on the switch does (0 all, 1 followed).
    void selectList(int index);

    // --- loading ---
    void loadAllTopicData();
    void loadMyAttentionData();
    void loadAllTopicMoreInfo();
    void loadMyAttentionMoreInfo();
    ItemList allTopicArrayHistory();
    ItemList myAttentionArrayHistory();

    // --- page views ---
    void upLoadLogWithIndex(const QString& pageIndex);

    // --- the tables ---
    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

    KTTopicList& allList() { return *m_all; }
    KTTopicList& followedList() { return *m_followed; }
    KTTopicList* listOfTable(const QObject* table) const;

private:
    kit::TableView* makeTable(KTTopicList& list, kit::View* page, void (KTUserTopic::*reload)(),
                              void (KTUserTopic::*more)());
    kit::View* makeHeader(KTTopicList& list);
    void loadMore(KTTopicList& list);

    KTTopicList* m_all;
    KTTopicList* m_followed;
    QPointer<kit::ScrollView> m_contentView;
    QPointer<kit::SegmentedControl> m_segmented;
    QPointer<kit::View> m_allTopicHeaderBG;
    QPointer<kit::View> m_myAttentionHeaderBG;
};
