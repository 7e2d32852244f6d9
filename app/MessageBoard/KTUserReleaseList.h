#pragma once

#include "MessageBoard/KTUserReleaseItem.h"
#include "Post/KTPostList.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// One user's posts on the shared paged list, ten to a page, with what every answer also
// brings: the count of new comments on the own posts and, on a first page, the number of
// posts and the user's profile summary. A post the list holds already is not listed twice.
// Not a widget: the posts page builds the table and the view and hands them over; notices
// and toasts go to that view.
class KTUserReleaseList : public KTPostListOf<KTUserReleaseItemPtr> {
    Q_OBJECT
public:
    using Items = Rows;

    explicit KTUserReleaseList(QObject* parent = nullptr);

    // Whose posts; a null or empty id asks for the signed-in user's own when a load starts.
    const QString& userReleaseID() const { return m_userReleaseID; }
    void setUserReleaseID(const QString& id) { m_userReleaseID = id; }

    // A load is going out (the page hides its failure label).
    void setOnLoad(std::function<void()> fn) { m_onLoad = std::move(fn); }
    // An accepted answer's top-level "new_comment", as text.
    void setOnNewComment(std::function<void(const QString&)> fn) { m_onNewComment = std::move(fn); }
    // An accepted first page: its "pagecount" and, when it holds one, "personal_info".
    void setOnFirstPage(std::function<void(qint64 pageCount, const QJsonObject* personalInfo)> fn)
    {
        m_onFirstPage = std::move(fn);
    }
    // A failed transfer (after the toast).
    void setOnFailed(std::function<void()> fn) { m_onFailed = std::move(fn); }

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer) override;
    void readAnswer(const QJsonValue& reply, bool firstPage);

    QString m_userReleaseID;
    quint64 m_sent = 0;
    std::function<void()> m_onLoad;
    std::function<void(const QString&)> m_onNewComment;
    std::function<void(qint64, const QJsonObject*)> m_onFirstPage;
    std::function<void()> m_onFailed;
};
