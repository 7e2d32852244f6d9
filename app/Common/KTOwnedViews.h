#pragma once

#include <QPointer>
#include <QWidget>

// Deletes the views no parent took. A screen or view that makes its parts lazily owns
// those never added to its tree; the others go with the parent they were added to.
// Each is guarded first, since deleting one may take another of the list with it.
template <class... Views>
void KTDeleteUnparented(const Views&... views)
{
    const QPointer<QWidget> guarded[] = {QPointer<QWidget>(static_cast<QWidget*>(views))...};
    for (const QPointer<QWidget>& view : guarded)
        if (view && !view->parentWidget())
            delete view.data();
}
