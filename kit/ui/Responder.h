#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// The responder chain (Qt has none): view → superview … → owning view controller →
// parent controller → window → application. routerEvent travels up it until some
// responder handles it, and ends silently at the top.
namespace kit {

class Responder {
public:
    virtual ~Responder() = default;
    // The next object up the chain; nullptr at the top.
    virtual QObject* nextResponder() const = 0;
    // Default: pass the event on. Overrides that also want ancestors to see it call
    // the base implementation.
    virtual void routerEvent(const QString& name, const QVariantMap& userInfo);
};

// Next responder of any object: a Responder answers itself; a plain widget goes to
// the controller that owns it as its root view, else to its parent widget.
QObject* nextResponderOf(const QObject* object);

// Sends routerEvent to the first Responder above `from` (not `from` itself).
void routeEventUp(const QObject* from, const QString& name, const QVariantMap& userInfo);

// Marks `view` as the root view of `controller`, which then follows it in the chain.
void setOwningController(QObject* view, QObject* controller);
QObject* owningController(const QObject* view);

}  // namespace kit
