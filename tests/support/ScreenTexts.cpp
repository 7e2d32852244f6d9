/*
 * Reads back texts by searching the window's whole widget tree for one widget class per function,
 * so nested widgets are found too. Each call searches afresh, and the window must not be null.
 */
#include "ScreenTexts.h"

#include "Common/KTAlertView.h"
#include "kit/ui/HUD.h"
#include "kit/ui/Label.h"
#include "kit/ui/Toast.h"

namespace kt::test {

QStringList toastTexts(const QWidget* window)
{
    QStringList texts;
    for (const kit::Toast* toast : window->findChildren<kit::Toast*>())
        texts << toast->text();
    return texts;
}

QStringList noticeTexts(const QWidget* window)
{
    QStringList texts;
    // Only alerts tagged below the button-tag start count as notices.
    for (KTAlertView* alert : window->findChildren<KTAlertView*>())
        if (alert->tag() < KTAlertView::kAlertViewButtonTagStart)
            texts << alert->remindercontentText()->text();
    return texts;
}

QStringList hintTexts(const QWidget* window)
{
    QStringList texts;
    // A hidden hint is skipped, yet a visible one counts even while the window itself is not
    // shown.
    for (const kit::HUD* hud : window->findChildren<kit::HUD*>())
        if (hud->isVisibleTo(window))
            texts << hud->labelText();
    return texts;
}

}  // namespace kt::test
