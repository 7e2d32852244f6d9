/*
 * Writes a user's display name into a label and requests a new layout, as the new text may differ
 * in size.
 */
#include "UILabel+Prase.h"

#include "PrivateChat/CoreData/UserProfileManager.h"
#include "kit/ui/Label.h"

namespace UILabelPrase {

void setTextWithUsername(kit::Label* label, const QString& username)
{
    if (!label)
        return;
    label->setText(UserProfileManager::sharedInstance().getNickNameWithUsername(username));
    label->setNeedsLayout();
}

}  // namespace UILabelPrase
