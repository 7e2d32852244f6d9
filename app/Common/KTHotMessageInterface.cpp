/*
 * Builds the requests for feedback, posts, replies, comments and topics. Each request method
 * combines the caller's arguments with values from the session and hands the list, with an
 * endpoint name, the callbacks and a context object, to a sending helper of the base class. Lists
 * and details go through get, actions on an existing post, topic or record through getOnce,
 * feedback and replies through postForm, and a new post with its photos through multipart. The
 * class keeps no state of its own between calls. Session values are read as the list is built, so
 * a changed login shows up in the next request.
 */
#include "KTHotMessageInterface.h"

#include "KTAccessNetInfo.h"
#include "KTApp.h"
#include "KTSettingKeys.h"
#include "SZKestrum.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"

namespace {

using KTApp::session;

}  // namespace

// Fixes what all requests here share: the settings key handed to the base class, form encoding and
// the signing function.
KTHotMessageInterface::KTHotMessageInterface()
    : KTServerClient(KTSettingKeys::kKTAppChatQuorin, kit::HttpClient::Encoding::Form,
                     SZKestrum::dictionaryWithSignature2)
{
}

void KTHotMessageInterface::postAdviceFeedbookType(const QString& type, const QString& content,
                                                   KTSuccess success, KTFailure failure, QObject* context)
{
    // The parameter names are part of the exchange with the server and must go out exactly as
    // spelled, "telphone" and "X86_mac" included. The session's username is what fills "telphone",
    // and "revisit" is fixed at "0".
    const kit::Params params = {
        {"chan", session().chan_id()},
        {"userid", session().uuid()},
        {"type", type},
        {"revisit", "0"},
        {"telphone", session().username()},
        {"content", content},
        {"X86_mac", session().router_mac()},
    };
    postForm("feedback", params, std::move(success), std::move(failure), context);
}

// The caller drives the paging: both the page index and the last id are passed through as text,
// with no check or default here.
void KTHotMessageInterface::getPostListWithOrder(const QString& order, const QString& pageIndex,
                                                 const QString& lastId, KTSuccess success, KTFailure failure,
                                                 QObject* context)
{
    const kit::Params params = {
        {"currentid", session().uuid()},
        {"order", order},
        {"pageidx", pageIndex},
        {"lastid", lastId},
        {"client", "ios"},
        {"display", "1"},
    };
    get("getPostList", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::getReplyListWithPostID(const QString& postID, const QString& pageIndex,
                                                   KTSuccess success, KTFailure failure, QObject* context)
{
    // The page size is fixed at 10 and the order at "1", so a caller can choose the page but not
    // how much it holds.
    const kit::Params params = {
        {"chan", session().chan_id()},   {"postid", postID}, {"pageidx", pageIndex},
        {"currentid", session().uuid()}, {"pagesize", "10"}, {"order", "1"},
    };
    get("getReplyList", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::replyPostWithPostID(const QString& postID, const QString& content,
                                                const QString& toUserID, KTSuccess success, KTFailure failure,
                                                QObject* context)
{
    // The writer is identified twice, by user id and by account name, both from the session;
    // "to_userid" is the one user id that comes from the caller.
    const kit::Params params = {
        {"chan", session().chan_id()},
        {"postid", postID},
        {"userid", session().uuid()},
        {"anonymous", "99"},
        {"content", content},
        {"to_userid", toUserID},
        {"account", session().username()},
    };
    postForm("replyPost", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::supportPostWithID(const QString& id, const QString& type, KTSuccess success,
                                              KTFailure failure, QObject* context)
{
    // The caller's type travels under the key "for", and the id under the plain key "id", so the
    // type has to say what kind of thing the id belongs to.
    const kit::Params params = {
        {"chan", session().chan_id()}, {"for", type}, {"userid", session().uuid()}, {"id", id}};
    // Goes through getOnce, as the other state-changing calls on existing items do, and not
    // through the get used for lists. Keep that split when adding a request.
    getOnce("supportPost", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::collectionWithPostID(const QString& postID, const QString& operat,
                                                 KTSuccess success, KTFailure failure, QObject* context)
{
    // The key here is "operat", while attentionTopicWithId sends "operate". The two are not
    // interchangeable, so don't copy the list from one to the other.
    const kit::Params params = {
        {"chan", session().chan_id()}, {"userid", session().uuid()}, {"operat", operat}, {"id", postID}};
    getOnce("collection", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::reportWithPostID(const QString& postID, const QString& obj,
                                             const QString& reason_type, const QString& reason_content,
                                             KTSuccess success, KTFailure failure, QObject* context)
{
    // Carries both a reason type and a free text; both are sent even when empty, as nothing is
    // filtered here.
    const kit::Params params = {
        {"chan", session().chan_id()}, {"userid", session().uuid()},       {"id", postID}, {"obj", obj},
        {"reason_type", reason_type},  {"reason_content", reason_content},
    };
    getOnce("report", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::deleteRecordWithID(const QString& id, const QString& obj, KTSuccess success,
                                               KTFailure failure, QObject* context)
{
    // Unlike the support, collection and report requests, this one sends no "chan". The "obj"
    // value goes along with the id, as it does in a report.
    const kit::Params params = {{"userid", session().uuid()}, {"id", id}, {"obj", obj}};
    getOnce("delRecord", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::getCommentListWithPostID(const QString& postID, const QString& page,
                                                     KTSuccess success, KTFailure failure, QObject* context)
{
    // "need_subject" is always "1", so each page asks for the same thing, later ones included. The
    // session's user goes under "currentid", not "userid".
    const kit::Params params = {
        {"postid", postID},    {"pageidx", page}, {"currentid", session().uuid()},
        {"need_subject", "1"}, {"display", "1"},
    };
    get("getPostsAndComments", params, std::move(success), std::move(failure), context);
}

// Asks for page 1 whatever the caller wants, so a larger pageSize is the way to request more
// comments.
void KTHotMessageInterface::getNewCommentListWithPageSize(const QString& pageSize, const QString& only_new,
                                                          KTSuccess success, KTFailure failure,
                                                          QObject* context)
{
    // In this list request the session's own id goes under "userid", where most of the others use
    // "currentid".
    const kit::Params params = {
        {"userid", session().uuid()}, {"pageidx", "1"}, {"only_new", only_new},
        {"pagesize", pageSize},       {"display", "1"},
    };
    get("getCommentList", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::getRecommendedTopicWithUserid(const QString& userid, const QString& order,
                                                          const QString& need_reco, const QString& page,
                                                          KTSuccess success, KTFailure failure,
                                                          QObject* context)
{
    // Two users are involved: "userid" is the one the caller asks about, and "currentid" is the
    // one logged in. Swapping them would ask for the wrong person's view.
    const kit::Params params = {
        {"userid", userid}, {"currentid", session().uuid()}, {"order", order},
        {"pageidx", page},  {"need_reco", need_reco},        {"display", "1"},
    };
    get("getTopicList", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::getSelectTopic(KTSuccess success, KTFailure failure, QObject* context)
{
    get("getPostTopic", {{"currentid", session().uuid()}, {"display", "1"}}, std::move(success),
        std::move(failure), context);
}

void KTHotMessageInterface::getTopicDetailWithTopicID(const QString& topicID, const QString& page,
                                                      const QString& lastID, KTSuccess success,
                                                      KTFailure failure, QObject* context)
{
    // Paging uses the page number together with the last id, as in getPostListWithOrder, so a
    // caller loading further pages has to keep both.
    const kit::Params params = {
        {"topic_id", topicID}, {"currentid", session().uuid()}, {"pageidx", page}, {"lastid", lastID},
        {"display", "1"},
    };
    get("getTopicsAndPosts", params, std::move(success), std::move(failure), context);
}

// Here too the user asked about comes from the caller and the viewer from the session; the two may
// be the same id.
void KTHotMessageInterface::getPrivatePostList(const QString& userid, const QString& page,
                                               const QString& operate, KTSuccess success, KTFailure failure,
                                               QObject* context)
{
    const kit::Params params = {
        {"userid", userid}, {"currentid", session().uuid()}, {"pageidx", page}, {"operate", operate},
        {"display", "1"},
    };
    get("getPrivatePostList", params, std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::viewTopicWithTopicId(const QString& topicId, KTSuccess success, KTFailure failure,
                                                 QObject* context)
{
    // Although its name reads like a fetch, this is sent with getOnce and takes no page, unlike
    // the detail request above.
    getOnce("viewTopic", {{"topic_id", topicId}, {"currentid", session().uuid()}}, std::move(success),
            std::move(failure), context);
}

// One method serves every value of `operate`, which is passed through unchanged; the session's
// user goes under "userid" here, not "currentid".
void KTHotMessageInterface::attentionTopicWithId(const QString& topicId, const QString& operate,
                                                 KTSuccess success, KTFailure failure, QObject* context)
{
    getOnce("attentionTopic", {{"topic_id", topicId}, {"userid", session().uuid()}, {"operate", operate}},
            std::move(success), std::move(failure), context);
}

void KTHotMessageInterface::getTopicJoinsWithID(const QString& topicId, const QString& page,
                                                KTSuccess success, KTFailure failure, QObject* context)
{
    get("getTopicJoins", {{"topic_id", topicId}, {"currentid", session().uuid()}, {"pageidx", page}},
        std::move(success), std::move(failure), context);
}

// Sends the text fields and all photos in a single multipart request. An empty attachment list is
// allowed: the loop doesn't run and the post goes out with its fields alone.
void KTHotMessageInterface::submitPostWithAttachment(const QByteArrayList& attachment, const QString& extend,
                                                     const QString& topicID, const QString& content,
                                                     KTSuccess success, KTFailure failure, QObject* context)
{
    const kit::Params params = {
        {"chan", session().chan_id()}, {"userid", session().uuid()}, {"account", session().username()},
        {"anonymous", "99"},           {"extend", extend},           {"topic_id", topicID},
        {"content", content},
    };
    // The scratch copies are still written, but the parts come from memory, so a file
    // that cannot be written never drops a photo from the post.
    const QString documents = kit::Files::documents();
    QList<kit::FilePart> files;
    for (qsizetype i = 0; i < attachment.size(); ++i) {
        // Numbering starts at 0 for each post, so the first photo is "attachment0.jpg" and later
        // posts write to the same paths. The cast to long matches the %li in the format, since
        // qsizetype is wider than long on some platforms.
        const QString fileName = kit::Strings::format("attachment%li.jpg", long(i));
        if (!kit::Files::writeAtomic(documents + u'/' + fileName, attachment[i]))
            KT_WARN(QStringLiteral("could not write the scratch copy ") + fileName);
        // The form field carries the index in brackets, "attachment[0]" and "attachment[1]" for
        // two photos, and the file name carries it without. List order therefore decides the photo
        // order seen by the server.
        files.append({kit::Strings::format("attachment[%li]", long(i)), fileName,
                      QStringLiteral("application/octet-stream"), attachment[i]});
    }
    multipart("submitPost", params, files, std::move(success), std::move(failure), context);
}

// Takes no paging or filter, just the session's user; getNewCommentListWithPageSize is the call
// that asks for a list.
void KTHotMessageInterface::getNewComment(KTSuccess success, KTFailure failure, QObject* context)
{
    get("getNewComment", {{"currentid", session().uuid()}}, std::move(success), std::move(failure), context);
}
