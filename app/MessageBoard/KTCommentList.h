#pragma once

#include "Common/KTPagedList.h"
#include "MessageBoard/KTCommentSubjectItem.h"
#include "MessageBoard/KTCommentTableItem.h"
#include "kit/ui/Forward.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// A post's comments on the shared paged list, ten to a page, with what the first page
// also brings: the post itself and its likers. Not a widget: the post page builds the
// table and the content view and hands them over; notices and toasts go to that view.
class KTCommentList : public QObject {
    Q_OBJECT
public:
    using Comments = QList<KTCommentTableItemPtr>;

    explicit KTCommentList(QObject* parent = nullptr);

    void setPostID(const QString& postID) { m_postID = postID; }
    const QString& postID() const { return m_postID; }
    void setView(kit::View* view) { m_view = view; }
    void setTable(kit::TableView* table);
    // The table footer shown when the post has no comments.
    void setEmptyFooter(QWidget* footer) { m_emptyFooter = footer; }
    // Runs whenever a first page brought the post (the table may show it from then on).
    void setOnPost(std::function<void()> fn) { m_onPost = std::move(fn); }

    // The post: an empty record until a first page brings one.
    const KTCommentSubjectItemPtr& post();
    bool hasPost() const { return m_hasPost; }
    // The likers of the last first page, newest first; each {"avatar", "userid"}.
    QJsonArray& likers() { return m_likers; }
    Comments& comments() { return m_paging.rows(); }
    KTCommentTableItemPtr commentAt(qint64 row);
    double commentHeight(qint64 row) { return m_paging.rowHeight(int(row)); }
    // Removes the comment by id; false when the list no longer holds it.
    bool removeComment(const QString& commentID);
    // Records edited in place: measure again and reload the table.
    void reloadTable();
    // The footer under the rows: the invitation when the list is empty, else nothing.
    void showEmptyFooterWhenEmpty();

    void reload() { m_paging.reload(); }
    bool loadMore() { return m_paging.loadMore(); }
    bool requestPage(qint64 page) { return m_paging.requestPage(page); }
    qint64 pageIndex() const { return m_paging.pageIndex(); }
    bool isLoading() const { return m_paging.isLoading(); }

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);
    void readFirstPage(const QJsonValue& payload);
    void pageShown();
    void hideFooter();

    KTPagedList<KTCommentTableItemPtr> m_paging;
    QString m_postID;
    KTCommentSubjectItemPtr m_post;
    bool m_hasPost = false;
    QJsonArray m_likers;
    QPointer<kit::View> m_view;
    QPointer<kit::TableView> m_table;
    QPointer<QWidget> m_emptyFooter;
    QPointer<QWidget> m_noFooter;
    std::function<void()> m_onPost;
};
