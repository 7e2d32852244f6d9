/*
 * Keeps the segmented control and the paged scroll view in step, and sends a page view when a
 * swipe or a segment tap settles on a list. Either gesture first updates the other control, then
 * runs settingCurrentScrollsToTop, which reads the selected segment. The previous page and the
 * time of the last report live in the shared KTVlogSingleton, so each upload builds on the one
 * before it.
 */
#include "MessageBoard/KTMessageBoard.h"

#include "Common/KTAppInterface.h"
#include "Common/KTPageToVLog.h"
#include "Common/KTUtility.h"
#include "Common/KTVlogSingleton.h"
#include "kit/core/Log.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"

namespace {

// The page-view names of the two lists.
const QString kBoardPage = QStringLiteral("KTMessageBoard");
const QString kBoardHotPage = QStringLiteral("KTMessageBoard2");

double screenWidth()
{
    return kit::Screen::mainScreen().bounds().width();
}

// Falls back to the page name only when the lookup gives a null string; an empty but non-null tag
// is passed on as it is.
QString mapped(const QString& page)
{
    const QString tag = KTPageToVLog::vlogWithPage(page);
    return tag.isNull() ? page : tag;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Page views, switching lists

void KTMessageBoard::upLoadLogWithIndex(const QString& pageIndex)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    upLoadLogWithRefer_tag(mapped(vlog.pv_refer_tag()), mapped(vlog.pv_page_tag()), pageIndex);
}

void KTMessageBoard::upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag,
                                            const QString& page_idx)
{
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    const QString now = KTUtility::getTimestamp();
    // The order number is the time since the last report, so the stored timestamp has to be read
    // before it is replaced below: 1000 stored and 1012 now gives "12".
    const QString orderNumber = kit::Strings::format(
        "%lld", static_cast<long long>(kit::integerValue(now) - kit::integerValue(vlog.pv_order_number())));
    KTAppInterface::shareKTAppInterface().upLoadLogWithRefer_tag(
        refer_tag, page_tag, QStringLiteral("0"), orderNumber,
        page_idx.isNull() ? QStringLiteral("0") : page_idx, QStringLiteral("0"),
        [](const QJsonValue& reply) { KT_LOG(QStringLiteral("vLog = ") + kit::describe(reply)); },
        [](const kit::HttpError& error) { KT_LOG(QStringLiteral("vLog error : ") + error.message); }, &vlog);
    // Moved on without waiting for the reply, which is only logged: a failed upload still sets the
    // referrer and start time of the next one.
    vlog.setPv_order_number(now);
    vlog.setPv_refer_tag(page_tag);
}

void KTMessageBoard::scrollViewDidEndDecelerating(kit::ScrollView* scrollView)
{
    if (scrollView != m_contentView)
        return;
    // Truncation picks the page: on a 375-wide screen offset 375 gives segment 1, while 374 still
    // gives 0.
    segmented()->setSelectedSegmentIndex(int(contentView()->contentOffset().x() / screenWidth()));
    settingCurrentScrollsToTop();
}

void KTMessageBoard::onSwitchSegmented(kit::SegmentedControl* control)
{
    contentView()->setContentOffset(QPointF(control->selectedSegmentIndex() * screenWidth(), 0), false);
    settingCurrentScrollsToTop();
}

void KTMessageBoard::settingCurrentScrollsToTop()
{
    const int index = segmented()->selectedSegmentIndex();
    tapMessageBoardIndex(kit::Strings::format("%d", index));
    messageNewTable()->setScrollsToTop(index == 0);
    messageHotTable()->setScrollsToTop(index != 0);
    const QString page = index == 0 ? kBoardPage : kBoardHotPage;
    auto& vlog = KTVlogSingleton::shareKTVlogSingleton();
    vlog.setPv_page_tag(page);
    upLoadLogWithRefer_tag(mapped(vlog.pv_refer_tag()), mapped(page), QStringLiteral("0"));
}
