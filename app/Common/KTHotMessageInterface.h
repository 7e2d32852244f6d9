/*
 * Declares one shared object through which screens send the community requests. Each request
 * method returns nothing, so what comes of a request reaches the caller through the success and
 * failure handlers it passes in. Ids, page numbers and switches all travel as QString, so callers
 * turn their numbers into text first; photos are the exception and go as raw bytes. Since
 * neighbouring parameters share one type, swapped arguments still compile, and the order has to be
 * checked against each declaration.
 */
#pragma once

#include "KTServerClient.h"

#include <QByteArrayList>

// The community server: posts, comments, likes, favourites, reports, topics, feedback
// and new posts with photos. Every parameter set is signed with signature 2.
class KTHotMessageInterface : public KTServerClient {
    Q_OBJECT
public:
    // Returns a reference to the instance KTShared holds; callers neither own nor delete it.
    static KTHotMessageInterface& shareInterface() { return KTShared<KTHotMessageInterface>::get(); }

    void postAdviceFeedbookType(const QString& type, const QString& content, KTSuccess success,
                                KTFailure failure, QObject* context = nullptr);
    // Takes both a page index and a last id, so a caller asking for a further page has to keep the
    // two in step with what it already lists.
    void getPostListWithOrder(const QString& order, const QString& pageIndex, const QString& lastId,
                              KTSuccess success, KTFailure failure, QObject* context = nullptr);
    // Has the same signature as getCommentListWithPostID, so the compiler can't notice one being
    // called in place of the other.
    void getReplyListWithPostID(const QString& postID, const QString& pageIndex, KTSuccess success,
                                KTFailure failure, QObject* context = nullptr);
    void replyPostWithPostID(const QString& postID, const QString& content, const QString& toUserID,
                             KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void supportPostWithID(const QString& id, const QString& type, KTSuccess success, KTFailure failure,
                           QObject* context = nullptr);
    void collectionWithPostID(const QString& postID, const QString& operat, KTSuccess success,
                              KTFailure failure, QObject* context = nullptr);
    void reportWithPostID(const QString& postID, const QString& obj, const QString& reason_type,
                          const QString& reason_content, KTSuccess success, KTFailure failure,
                          QObject* context = nullptr);
    void deleteRecordWithID(const QString& id, const QString& obj, KTSuccess success, KTFailure failure,
                            QObject* context = nullptr);
    void getCommentListWithPostID(const QString& postID, const QString& page, KTSuccess success,
                                  KTFailure failure, QObject* context = nullptr);
    // Takes a size but no page or last id, so a caller can't ask for a further page through it.
    void getNewCommentListWithPageSize(const QString& pageSize, const QString& only_new, KTSuccess success,
                                       KTFailure failure, QObject* context = nullptr);
    // Here the page comes last of the four strings, while getPrivatePostList has it second,
    // straight after the user id.
    void getRecommendedTopicWithUserid(const QString& userid, const QString& order, const QString& need_reco,
                                       const QString& page, KTSuccess success, KTFailure failure,
                                       QObject* context = nullptr);
    void getSelectTopic(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getTopicDetailWithTopicID(const QString& topicID, const QString& page, const QString& lastID,
                                   KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getPrivatePostList(const QString& userid, const QString& page, const QString& operate,
                            KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void viewTopicWithTopicId(const QString& topicId, KTSuccess success, KTFailure failure,
                              QObject* context = nullptr);
    void attentionTopicWithId(const QString& topicId, const QString& operate, KTSuccess success,
                              KTFailure failure, QObject* context = nullptr);
    void getTopicJoinsWithID(const QString& topicId, const QString& page, KTSuccess success,
                             KTFailure failure, QObject* context = nullptr);
    // `attachment`: the photos as JPEG bytes, in display order.
    void submitPostWithAttachment(const QByteArrayList& attachment, const QString& extend,
                                  const QString& topicID, const QString& content, KTSuccess success,
                                  KTFailure failure, QObject* context = nullptr);
    void getNewComment(KTSuccess success, KTFailure failure, QObject* context = nullptr);

private:
    // KTShared needs this to reach the private constructor. Without the friendship
    // shareInterface() would not compile, and with a public constructor other code could make a
    // second instance.
    friend class KTShared<KTHotMessageInterface>;
    KTHotMessageInterface();
};
