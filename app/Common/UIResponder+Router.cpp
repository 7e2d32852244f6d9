/*
 * Starts a named event at the given object, or at the first responder above it when the object is
 * none; null is ignored.
 */
#include "Common/UIResponder+Router.h"

#include "kit/ui/Responder.h"

#include <QObject>

namespace UIResponderRouter {

void routerEventWithName(QObject* responder, const QString& eventName, const QVariantMap& userInfo)
{
    if (!responder)
        return;
    if (auto* r = dynamic_cast<kit::Responder*>(responder))
        r->routerEvent(eventName, userInfo);
    else
        kit::routeEventUp(responder, eventName, userInfo);
}

}  // namespace UIResponderRouter
