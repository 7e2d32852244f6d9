/*
 * Closes a sheet in a single animation and frees its overlay when that ends.
 */
#include "Common/KTBottomPanel.h"

#include "kit/ui/Animation.h"
#include "kit/ui/Screen.h"
#include "kit/ui/View.h"

#include <QPointer>

void KTSlideDownAndRemove(kit::View* overlay, kit::View* panel, double duration)
{
    const QRectF screen = kit::Screen::mainScreen().bounds();
    QPointer<kit::View> self(overlay);
    kit::animate(
        duration,
        [overlay, panel, screen] {
            panel->setFrame(QRectF(0, screen.height(), screen.width(), 0));
            overlay->setAlpha(0);
        },
        [self](bool) {
            // The overlay may be destroyed while the animation runs; the guarded pointer is then
            // null and nothing is left to remove.
            if (!self)
                return;
            self->removeFromSuperview();
            self->deleteLater();
        });
}
