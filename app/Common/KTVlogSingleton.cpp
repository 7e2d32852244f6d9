#include "KTVlogSingleton.h"

#include "KTAppInterface.h"
#include "KTPageToVLog.h"
#include "KTScreenNames.h"
#include "KTUtility.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"

#include <memory>

namespace {

using KTScreenNames::board;
using KTScreenNames::login;
using KTScreenNames::topics;

const QString kPhotoViewer = QStringLiteral("KTBrowseURLPhotos");
// Dwell values above this are implausible and sent as "0".
constexpr qint64 kMaxDwell = 66666;

std::unique_ptr<KTVlogSingleton>& sharedVlog()
{
    static std::unique_ptr<KTVlogSingleton> shared;
    return shared;
}

QString secondsText(qint64 seconds)
{
    return kit::Strings::format("%ld", long(seconds));
}

}  // namespace

KTVlogSingleton& KTVlogSingleton::shareKTVlogSingleton()
{
    auto& shared = sharedVlog();
    if (!shared)
        shared.reset(new KTVlogSingleton);
    return *shared;
}

void KTVlogSingleton::resetShared()
{
    sharedVlog().reset();
}

qint64 KTVlogSingleton::now()
{
    return kit::integerValue(KTUtility::getTimestamp());
}

QString KTVlogSingleton::pageName(const QString& className, const QString& innerListIndex)
{
    if ((className == board || className == topics) && innerListIndex == u"1")
        return className + u'2';
    return className;
}

QString KTVlogSingleton::pageDidAppear(const QString& className, const QString& innerListIndex)
{
    m_pv_page_tag = className;
    const QString page = pageName(className, innerListIndex);
    const QString referrer = m_pv_refer_tag;

    // The photo viewer is never reported, and a page that is still the last one
    // reported (the board behind a closed photo viewer, a list switch) sends nothing.
    if (page == kPhotoViewer || (referrer == kPhotoViewer && page == board) ||
        (referrer == board && page == board + u'2') || page == referrer)
        return page;

    const QString referTag = KTPageToVLog::tagOrPage(referrer);
    const QString pageTag = KTPageToVLog::tagOrPage(page);
    KT_LOG(QStringLiteral("KTViewController_refer_tag_____page_tag : %1____%2").arg(referTag, pageTag));

    const qint64 current = now();
    QString dwell;
    if (m_pv_order_number.isEmpty() || current == kit::integerValue(m_pv_order_number))
        dwell = QStringLiteral("0");
    else if (page == login || referrer == login)
        dwell = secondsText(current - kit::integerValue(m_pv_order_number));
    else
        dwell = m_pv_order_number;
    if (kit::integerValue(dwell) > kMaxDwell)
        dwell = QStringLiteral("0");

    pv_upLoadLogWithRefer_tag(referTag, pageTag, dwell);
    m_pv_refer_tag = page;
    return page;
}

QString KTVlogSingleton::pageDidDisappear()
{
    const QString referTagClass = m_pv_refer_tag;
    const qint64 current = now();
    if (referTagClass == kPhotoViewer) {
        m_pv_order_number = secondsText(current - kit::integerValue(m_pv_order_number));
        return referTagClass;
    }
    m_pv_refer_tag = referTagClass;
    m_pv_order_number = m_pv_order_number.isEmpty()
                            ? QStringLiteral("0")
                            : secondsText(current - kit::integerValue(m_pv_order_number));
    return referTagClass;
}

void KTVlogSingleton::applicationDidEnterBackground()
{
    m_pv_order_number_temp = secondsText(now() - kit::integerValue(m_pv_order_number));
}

void KTVlogSingleton::applicationDidBecomeActive()
{
    if (m_pv_order_number.isEmpty())
        m_pv_order_number = QStringLiteral("0");
    else
        m_pv_order_number = secondsText(now() - kit::integerValue(m_pv_order_number_temp));
}

void KTVlogSingleton::pv_upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                                const QString& order_number)
{
    if (!refer_tag.isNull() && !page_tag.isNull() && !order_number.isNull()) {
        KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
            refer_tag, page_tag, "0", order_number, "0", "0",
            [](const QJsonValue& reply) { KT_LOG(QStringLiteral("pv_upLoadLog = ") + kit::describe(reply)); },
            [](const kit::HttpError& error) { KT_LOG(QStringLiteral("error : ") + error.message); }, this);
    }
    m_pv_order_number = secondsText(now());
}
