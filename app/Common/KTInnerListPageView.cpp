/*
 * Sends one page-view record that runs from the last reported page to the new one, then makes the
 * new page the start of the next record. The last page and its time live in the shared
 * KTVlogSingleton, so each call depends on the one before.
 */
#include "KTInnerListPageView.h"

#include "KTAppInterface.h"
#include "KTPageToVLog.h"
#include "KTUtility.h"
#include "KTVlogSingleton.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"

void KTSendInnerListPageView(const QString& pageName, const QString& pageIdx)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    const qint64 now = kit::integerValue(KTUtility::getTimestamp());
    const QString start = vlog.pv_order_number();
    // A start of "100" and a time now of 130 give "30"; with no earlier report there is nothing to
    // subtract from, so the dwell is "0".
    const QString dwell = start.isEmpty() ? QStringLiteral("0")
                                          : kit::Strings::format("%ld", long(now - kit::integerValue(start)));
    KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
        KTPageToVLog::tagOrPage(vlog.pv_refer_tag()), KTPageToVLog::tagOrPage(pageName), QStringLiteral("0"),
        dwell, pageIdx, QStringLiteral("0"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("pv_upLoadLog = ") + kit::describe(reply)); },
        [](const kit::HttpError& error) { KT_LOG(QStringLiteral("error : ") + error.message); }, &vlog);
    // Stored only after the call above has read the old values, and outside its handlers, so a
    // failed upload still moves the start on.
    vlog.setPv_order_number(kit::Strings::format("%ld", long(now)));
    vlog.setPv_refer_tag(pageName);
}
