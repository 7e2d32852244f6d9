/*
 * Puts a chat user's nickname on a label, taken from the profile cache, and falls back to the
 * username.
 */
#include "UILabel+Prase.h"

#include "UserProfileManager.h"
#include "kit/ui/Label.h"

namespace UILabelPrase {

void setTextWithUsername(kit::Label* label, const QString& username)
{
    if (!label)
        return;
    QString text = username;
    // An unknown username gives a null pointer, QHash's default value, so the username stays.
    if (const auto profile = UserProfileManager::sharedInstance().getUserProfileByUsername(username)) {
        const QString nickname = profile->objectForKey(QStringLiteral("nickname")).toString();
        if (!nickname.isEmpty())
            text = nickname;
    }
    label->setText(text);
    label->setNeedsLayout();
}

}  // namespace UILabelPrase
