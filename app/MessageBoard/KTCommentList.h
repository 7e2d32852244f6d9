#pragma once

#include "Common/KTPagedTable.h"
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
class KTCommentList : public KTPagedTableOf<KTCommentTableItemPtr> {
    Q_OBJECT
public:
    using Comments = Rows;

    explicit KTCommentList(QObject* parent = nullptr);

    void setPostID(const QString& postID) { m_postID = postID; }
    const QString& postID() const { return m_postID; }
    // Shows the rows in `table`, with no footer under them until a page says otherwise.
    void setTable(kit::TableView* table);
    // The table footer shown when the post has no comments.
    void setEmptyFooter(QWidget* footer);
    // The label the table shows while no page has brought the post and the last request
    // failed or was refused: what went wrong stays on the page once the toast or the notice
    // box has gone, until a page brings the post.
    void setFailedNotice(kit::Label* label);
    // Runs whenever a first page brought the post (the table may show it from then on).
    void setOnPost(std::function<void()> fn) { m_onPost = std::move(fn); }

    // The post: an empty record until a first page brings one.
    const KTCommentSubjectItemPtr& post();
    bool hasPost() const { return m_hasPost; }
    // The likers of the last first page, newest first; each {"avatar", "userid"}.
    QJsonArray& likers() { return m_likers; }
    Comments& comments() { return items(); }
    KTCommentTableItemPtr commentAt(qint64 row) { return itemAt(row); }
    double commentHeight(qint64 row) { return rowHeight(row); }
    // Removes the comment by id; false when the list no longer holds it.
    bool removeComment(const QString& commentID);
    // The footer under the rows: the invitation when the list is empty, else nothing.
    void showEmptyFooterWhenEmpty();

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer) override;
    void readFirstPage(const QJsonValue& payload);
    void pageShown();
    void showFailedNotice(const QString& text);

    QString m_postID;
    KTCommentSubjectItemPtr m_post;
    bool m_hasPost = false;
    QJsonArray m_likers;
    QPointer<QWidget> m_emptyFooter;
    QPointer<QWidget> m_noFooter;
    QPointer<kit::Label> m_failedNotice;
    std::function<void()> m_onPost;
};
