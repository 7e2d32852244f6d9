/*
 * Applies a tap to the post record, its button and its count before the request goes out, so the
 * screen does not wait for the server, and the reply handlers only log. The flags are text: "1"
 * means not given yet and "99" means given, and both like and collect branch on them and rewrite
 * them. webLinkScreen stands apart: it only builds the next screen and leaves showing it to the
 * caller.
 */
#include "MessageBoard/KTPostActions.h"

#include "Common/KTHotMessageInterface.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTServerValues.h"
#include "Common/KTWebLink.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "Post/KTMessageTableItem.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Toast.h"

namespace KTPostActions {

bool like(KTMessageTableItem& item, kit::Button* sender, kit::View* view)
{
    // Any value but "1" counts as liked, so a second tap stops here: the first one left "99" in
    // the record.
    if (item.isLike() != u"1") {
        kit::Toast::show(view, QStringLiteral("用户已点过赞!"));
        return false;
    }
    kit::Toast::show(view, QStringLiteral("点赞成功"));
    if (sender)
        sender->setImage(kit::Image::named(QStringLiteral("HotMessageSupport")), kit::ControlStateNormal);
    item.setIsLike(QStringLiteral("99"));
    // From the raw count, folded again: "1万＋" stays in ten-thousands.
    item.setLikeCount(QString::number(KTServerValues::saturatedAdd(item.likeCountValue(), 1)));
    KTHotMessageInterface::shareInterface().supportPostWithID(
        item.postID(), QStringLiteral("post"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("supportPostWithID->") + kit::describe(reply)); },
        {});
    return true;
}

void collect(KTMessageTableItem& item, kit::Button* sender, kit::View* view)
{
    const bool adding = item.isCollect() == u"1";
    kit::Toast::show(view, adding ? QStringLiteral("收藏成功") : QStringLiteral("取消收藏成功"));
    if (sender)
        sender->setImage(kit::Image::named(adding ? QStringLiteral("HotMessageCollect")
                                                  : QStringLiteral("HotMessageNoCollect")),
                         kit::ControlStateNormal);
    item.setIsCollect(adding ? QStringLiteral("99") : QStringLiteral("1"));
    // Both directions start from the raw number: 5 becomes 6 or 4, and taking back at 0 gives -1,
    // which is raised to 0.
    const qint64 count =
        qMax<qint64>(0, KTServerValues::saturatedAdd(item.collectcountValue(), adding ? 1 : -1));
    item.setCollectcount(QString::number(count));
    KTHotMessageInterface::shareInterface().collectionWithPostID(
        item.postID(), adding ? QStringLiteral("add") : QStringLiteral("cancel"),
        [](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("collectionWithPostID->") + kit::describe(reply));
        },
        {});
}

kit::ViewController* webLinkScreen(const QString& url)
{
    // The gate is asked before the address is checked, so while it is closed even a malformed link
    // gets the failure page.
    if (!KTWebLink::internetGateOpen()) {
        auto* failer = new KTNetworkFailer;
        failer->setTitle(QStringLiteral("找不到网页"));
        return failer;
    }
    const QUrl web = KTWebLink::webURL(url);
    // Callers must test the result for null before showing it.
    if (!web.isValid()) {
        KT_LOG(QStringLiteral("post link is not a web address; not opened"));
        return nullptr;
    }
    auto* page = new KTWebViewController;
    page->setUrl(web);
    return page;
}

}  // namespace KTPostActions
