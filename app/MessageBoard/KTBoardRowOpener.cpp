/*
 * Chooses by the row's link between the post's page, the system browser and a failure page, and
 * passes any new screen to the caller's push function.
 */
#include "MessageBoard/KTBoardRowOpener.h"

#include "Common/KTNetworkFailer.h"
#include "Common/KTWebLink.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/core/Log.h"
#include "kit/ui/Application.h"
#include "kit/ui/Window.h"

#include <QUrl>

void KTBoardRowOpener::open(const KTMessageTableItem& item, const Push& push)
{
    // An empty link has size 0, so an ordinary post takes this branch.
    if (item.iosAdvertURL().size() < 2) {
        auto* page = new KTUserComment;
        page->setPostID(item.postID());
        page->setDismissBlock([](bool) {});
        push(page);
        return;
    }
    // The gate is tested before the link is parsed, so while it is closed even a malformed link
    // leads to the failure page.
    if (KTWebLink::internetGateOpen()) {
        if (const QUrl url = KTWebLink::webURL(item.iosAdvertURL()); url.isValid())
            kit::Application::sharedApplication().openURL(url);
        else
            KT_LOG(QStringLiteral("promotion link is not a web address; not opened"));
        return;
    }
    auto* failer = new KTNetworkFailer;
    failer->setTitle(QStringLiteral("找不到网页"));
    push(failer);
}
