#include "KTUserTopic.h"

#include "Common/KTInnerListPageView.h"
#include "Common/KTVlogSingleton.h"

void KTUserTopic::selectList(int index)
{
    tapUserTopicIndex(QString::number(index));
    const QString page = index == 1 ? QStringLiteral("KTUserTopic2") : QStringLiteral("KTUserTopic");
    KTVlogSingleton::shareKTVlogSingleton().setPv_page_tag(page);
    KTSendInnerListPageView(page);
}
