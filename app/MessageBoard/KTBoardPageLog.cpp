/*
 * Sends page-view records and keeps the trail that links them in the shared KTVlogSingleton. Both
 * entry points translate page names and end in send(), which uploads one record and then moves the
 * trail on, so the page just sent becomes the next record's referrer. A list switch also stores
 * the new current page, which later page requests read back.
 */
#include "MessageBoard/KTBoardPageLog.h"

#include "Common/KTAppInterface.h"
#include "Common/KTPageToVLog.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"

namespace KTBoardPageLog {

namespace {

// The page-view names of the two lists.
const QString kBoardPage = QStringLiteral("KTMessageBoard");
const QString kBoardHotPage = QStringLiteral("KTMessageBoard2");

QString mapped(const QString& page)
{
    // A name without a translation passes through as it is; this also covers a referrer that
    // send() stored already translated.
    const QString tag = KTPageToVLog::vlogWithPage(page);
    return tag.isNull() ? page : tag;
}

}  // namespace

void pageAsked(const QString& pageIndex)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    send(mapped(vlog.pv_refer_tag()), mapped(vlog.pv_page_tag()), pageIndex);
}

void listShown(int index)
{
    const QString page = index == 0 ? kBoardPage : kBoardHotPage;
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    vlog.setPv_page_tag(page);
    send(mapped(vlog.pv_refer_tag()), mapped(page), QStringLiteral("0"));
}

void send(const QString& refer_tag, const QString& page_tag, const QString& page_idx)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    const QString now = KTUtility::getTimestamp();
    // Both times are parsed as integers before subtracting: 1060 now and 1000 stored give "60".
    const QString orderNumber = kit::Strings::format(
        "%lld", static_cast<long long>(kit::integerValue(now) - kit::integerValue(vlog.pv_order_number())));
    KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
        refer_tag, page_tag, QStringLiteral("0"), orderNumber,
        page_idx.isNull() ? QStringLiteral("0") : page_idx, QStringLiteral("0"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("vLog = ") + kit::describe(reply)); },
        [](const kit::HttpError& error) { KT_LOG(QStringLiteral("vLog error : ") + error.message); }, &vlog);
    // The trail moves on whatever the upload's outcome, since the callbacks only log.
    vlog.setPv_order_number(now);
    vlog.setPv_refer_tag(page_tag);
}

}  // namespace KTBoardPageLog
