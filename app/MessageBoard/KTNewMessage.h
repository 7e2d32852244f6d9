#pragma once

#include "Common/KTPagedList.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTNewMessageItem.h"
#include "kit/ui/Forward.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

// The page size that asks for every comment at once.
inline constexpr auto kKTNewMessageMax = "10000";

// "评论信息": the comments written on the signed-in user's own posts, in one reply. Opened
// with the count of new ones, it lists those and offers "查看更多评论" for all; opened with
// kKTNewMessageMax it lists all at once. A row opens the commented post with the reply
// addressed to the commenter. Setting the page size sends the request at once, even before
// the screen is shown: every view is made on first use, so an early answer is shown too.
// Each answer is a first page of the shared paged list, which replaces the rows.
class KTNewMessage : public KTViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
    Q_OBJECT
public:
    explicit KTNewMessage(QObject* parent = nullptr);
    ~KTNewMessage() override;

    const QString& maxPageSize() const { return m_maxPageSize; }
    void setMaxPageSize(const QString& size);
    // Run after the back item has popped the screen.
    void setDismissBlock(std::function<void()> block) { m_dismissBlock = std::move(block); }
    bool isClickMoreComment() const { return m_isClickMoreComment; }
    QList<KTNewMessageItemPtr>& messageArray() { return m_list.rows(); }

    void viewDidLoad() override;
    kit::ScrollView* viewBg();
    kit::TableView* messageTable();
    kit::Button* tableFootButton();
    kit::Label* emptyShowInfo();

    void getDataWithPageSize(const QString& pageSize, const QString& onlyNew);
    void onClickMoreComment(kit::Button* sender);
    void onClickLeftButtonItem();

    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

private:
    void setNavigationBar();
    void initSubViews();
    void send(const KTPagedListCore::Answer& answer);
    void answered();
    void failed();

    QString m_maxPageSize;
    std::function<void()> m_dismissBlock;
    bool m_isClickMoreComment = false;
    KTPagedList<KTNewMessageItemPtr> m_list;
    // What the next request asks for: the page size and whether only new comments.
    QString m_pageSize;
    QString m_onlyNew;
    QPointer<kit::ScrollView> m_viewBg;
    QPointer<kit::TableView> m_messageTable;
    QPointer<kit::Button> m_tableFootButton;
    QPointer<kit::Label> m_emptyShowInfo;
};
