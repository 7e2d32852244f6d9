
/*
 * Fills the screen factory with makers for five screens, so that they can be created from their
 * class name alone.
 */
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserComment.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "Shop/KTGetPackage.h"
#include "UserTopic/KTTopicDetail.h"
#include "kit/ui/ScreenFactory.h"

void KTRegisterBoardStandInScreens()
{
    auto keep = [](const QString& name, kit::ScreenFactory::Maker maker) {
        // The name is tested before anything is registered, so the order of calls matters: the
        // first maker under a name stays and a later one is dropped.
        if (!kit::ScreenFactory::isRegistered(name))
            kit::ScreenFactory::registerClass(name, std::move(maker));
    };
    keep(QStringLiteral("KTReleaseMessage"), [] { return new KTReleaseMessage; });
    keep(QStringLiteral("KTUserComment"), [] { return new KTUserComment; });
    keep(QStringLiteral("KTUserReleaseMessage"), [] { return new KTUserReleaseMessage; });
    keep(QStringLiteral("KTTopicDetail"), [] { return new KTTopicDetail; });
    keep(QStringLiteral("KTGetPackage"), [] { return new KTGetPackage; });
}
