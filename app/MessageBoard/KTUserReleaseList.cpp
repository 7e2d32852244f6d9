#include "MessageBoard/KTUserReleaseList.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/TableView.h"

KTUserReleaseList::KTUserReleaseList(QObject* parent) : KTPostListOf(parent)
{
    // A dictionary "objlist" without "lists" is a page of no posts: its profile still counts.
    m_paging.setListMayBeMissing(true);
    readPostsFor<KTUserReleaseTableCell>();
    skipPostsHeld();
    m_paging.setOnRefused([this](const KTReply& answer) {
        // No further pages until a refresh.
        endFooter();
        showRefusal(answer);
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        showTransferFailed();
        setFooterHidden(true);
        if (m_onFailed)
            m_onFailed();
    });
}

void KTUserReleaseList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    if (m_userReleaseID.isEmpty())
        m_userReleaseID = KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    setFooterHidden(false);
    if (m_onLoad)
        m_onLoad();
    // Every request goes through here: the latest one sent is the one the list still wants.
    const quint64 sent = ++m_sent;
    const bool firstPage = request.isFirstPage();
    QPointer<KTUserReleaseList> self(this);
    KTHotMessageInterface::shareInterface().getPrivatePostList(
        m_userReleaseID, QString::number(request.page), QStringLiteral(""),
        [self, answer, sent, firstPage](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("getPrivatePostList－>") + kit::describe(reply));
            const bool current = self && sent == self->m_sent;
            if (current)
                self->readAnswer(reply, firstPage);
            answer.reply(reply);
            // A reply or "objlist" that is no dictionary ends the list.
            const KTReply read = KTReply::status(reply);
            if (current && self && (!read.isDictionary() || (read.isSuccess() && !read.payload().isObject())))
                self->endFooter();
        },
        failTo(answer, QStringLiteral("getPrivatePostList")), this);
}

void KTUserReleaseList::readAnswer(const QJsonValue& reply, bool firstPage)
{
    const KTReply read = KTReply::status(reply);
    if (!read.isSuccess())
        return;
    if (m_onNewComment)
        m_onNewComment(kit::describe(read.value(QStringLiteral("new_comment"))));
    const QJsonValue payload = read.payload();
    if (!firstPage || !payload.isObject())
        return;
    const qint64 pageCount = kit::integerValue(kit::describe(read.value(QStringLiteral("pagecount"))));
    const QJsonValue info = payload.toObject().value(QStringLiteral("personal_info"));
    if (info.isObject()) {
        const QJsonObject personalInfo = info.toObject();
        // The server's own id for the user, but never an id made of a missing value.
        const QJsonValue userid = personalInfo.value(QStringLiteral("userid"));
        const QString id = userid.isString() || userid.isDouble() ? kit::describe(userid) : QString();
        if (!id.isEmpty())
            m_userReleaseID = id;
        if (m_onFirstPage)
            m_onFirstPage(pageCount, &personalInfo);
    } else if (m_onFirstPage) {
        m_onFirstPage(pageCount, nullptr);
    }
}
