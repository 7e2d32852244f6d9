/*
 * Finds the next object up the chain for views, controllers and plain widgets, and passes named
 * events along it. Each responder that gets an event decides whether it goes further.
 */
#include "kit/ui/Responder.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kit {

namespace {
constexpr const char* kOwnerProperty = "kitOwningController";
}

void Responder::routerEvent(const QString& name, const QVariantMap& userInfo)
{
    routeEventUp(dynamic_cast<const QObject*>(this), name, userInfo);
}

void setOwningController(QObject* view, QObject* controller)
{
    // Stored as a weak pointer, so a destroyed controller reads back as null.
    view->setProperty(kOwnerProperty, QVariant::fromValue(QPointer<QObject>(controller)));
}

QObject* owningController(const QObject* view)
{
    const QVariant v = view->property(kOwnerProperty);
    return v.isValid() ? v.value<QPointer<QObject>>().data() : nullptr;
}

// The owner is tried before the parent widget; otherwise a plain root view would bypass its
// controller.
QObject* nextResponderOf(const QObject* object)
{
    if (!object)
        return nullptr;
    if (auto* r = dynamic_cast<const Responder*>(object))
        return r->nextResponder();
    if (QObject* owner = owningController(object))
        return owner;
    if (auto* w = qobject_cast<const QWidget*>(object)) {
        if (w->parentWidget())
            return w->parentWidget();
        return w == qApp->activeWindow() || w->isWindow() ? QCoreApplication::instance() : nullptr;
    }
    return nullptr;
}

// Objects that are not Responders are stepped over.
void routeEventUp(const QObject* from, const QString& name, const QVariantMap& userInfo)
{
    for (QObject* next = nextResponderOf(from); next; next = nextResponderOf(next)) {
        if (auto* r = dynamic_cast<Responder*>(next)) {
            r->routerEvent(name, userInfo);
            return;
        }
    }
}

}  // namespace kit
