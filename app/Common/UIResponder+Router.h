#pragma once

#include <QString>
#include <QVariantMap>

class QObject;

// Named events carried up the responder chain (view → superview … → screen → window →
// application): a bubble reports a tap to whichever cell or screen above it cares, without
// knowing it. A class that wants events overrides kit::Responder::routerEvent, handles
// what it knows and calls the base to pass the rest on; at the top the event is dropped.
namespace UIResponderRouter {

// Sends the event to `responder` itself when it is a kit::Responder (its override sees
// it first), else to the first responder above it.
void routerEventWithName(QObject* responder, const QString& eventName, const QVariantMap& userInfo);

}  // namespace UIResponderRouter
