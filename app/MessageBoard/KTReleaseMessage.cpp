#include "MessageBoard/KTReleaseMessage.h"

#include "Common/KTAlertView.h"

#include <QPointer>

void KTReleaseMessage::didPublish()
{
    auto* notice = new KTAlertView(view()->bounds(), QStringLiteral("发送成功"), 0);
    QPointer<KTReleaseMessage> self(this);
    notice->show(view(), [self] {
        if (!self)
            return;
        if (self->m_dismissBlock)
            self->m_dismissBlock();
        self->popSelf();
    });
}
