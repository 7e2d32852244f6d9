#include "KTMessageBoard.h"

#include "Common/KTInnerListPageView.h"
#include "Common/KTVlogSingleton.h"

void KTMessageBoard::selectList(int index)
{
    tapMessageBoardIndex(QString::number(index));
    const QString page = index == 1 ? QStringLiteral("KTMessageBoard2") : QStringLiteral("KTMessageBoard");
    KTVlogSingleton::shareKTVlogSingleton().setPv_page_tag(page);
    KTSendInnerListPageView(page);
}
