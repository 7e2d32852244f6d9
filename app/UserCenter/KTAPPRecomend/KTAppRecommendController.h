#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "UserCenter/KTAPPRecomend/KTRecommendModel.h"
#include "UserCenter/KTAPPRecomend/RunLoopView.h"
#include "kit/ui/Forward.h"
#include "kit/ui/Label.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"

#include <QPointer>

namespace kit {
struct Notification;
}  // namespace kit

// Recommended apps, ten a page from the API server, under a carousel of the first page's
// banners, with a search of the same list. A tap on an app or a banner hands its address
// to the system (http and https only).
class KTAppRecommendController : public KTViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate,
                                 public kit::SearchBarDelegate,
                                 public RunLoopViewDelegate {
    Q_OBJECT
public:
    explicit KTAppRecommendController(QObject* parent = nullptr);
    ~KTAppRecommendController() override;

    kit::View* backgroundView();
    kit::SearchBar* searchBar();
    kit::TableView* recomendTableView();
    RunLoopView* headerView();
    // The search overlay and its parts while a search is open (null otherwise).
    kit::View* translucenceView() const { return m_translucenceView; }
    kit::TableView* searchResultTableView() const { return m_searchResultTableView; }
    kit::Label* searchReaultLabel() const { return m_searchReaultLabel; }

    QList<KTRecommendModelPtr>& recommendArray() { return m_list.rows(); }
    const QList<KTRecommendModelPtr>& searchResultArray() const { return m_searchResultArray; }
    // The banners of the list that filled the carousel: what a banner tap opens.
    const QList<KTRecommendBanner>& imageURLArray() const { return m_imageURLArray; }
    KTPagedListCore& paging() { return m_list; }

    void viewDidLoad() override;
    void loadData();
    void loadMoreData();
    void searchRecommendAppWithAppname(const QString& key);
    void removeTranslucenceView();

    int numberOfRowsInSection(kit::TableView* table, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath) override;

    bool searchBarShouldBeginEditing(kit::SearchBar*) override;
    void searchBarSearchButtonClicked(kit::SearchBar*) override;
    void searchBarCancelButtonClicked(kit::SearchBar*) override;

    void RunLoopView_onClickAtIndex(RunLoopView* view, int index) override;

private:
    void setNavigationBarItem();
    void popToVC();
    void initSubviews();
    void notificationKeyBored(const kit::Notification& notification);
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    // Reads what a page brings beside its apps; true when it ends the list.
    bool tookPage(int received, const KTReply& answer);
    void searchAnswered(quint64 search, const QJsonValue& reply);
    void searchFailed(quint64 search);
    bool isCurrentSearch(quint64 search) const { return search == m_search && m_translucenceView; }
    // Where a failure text shows: over the overlay while a search is open.
    QWidget* noticeView();
    kit::Label* ensureSearchReaultLabel();
    static void open(const QString& address);

    KTPagedList<KTRecommendModelPtr> m_list;
    QList<KTRecommendModelPtr> m_searchResultArray;
    QList<KTRecommendBanner> m_imageURLArray;
    quint64 m_search = 0;
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::SearchBar> m_searchBar;
    QPointer<kit::TableView> m_recomendTableView;
    QPointer<RunLoopView> m_headerView;
    QPointer<kit::View> m_translucenceView;
    QPointer<kit::TableView> m_searchResultTableView;
    QPointer<kit::Label> m_searchReaultLabel;
};
