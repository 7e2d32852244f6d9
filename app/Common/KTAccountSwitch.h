#pragma once

#include <QString>

// What the app keeps of the signed-in user besides the session, under fixed names in the
// user defaults: the lists' first pages shown at the next start (with the user's own likes,
// favourites and follows in them), the followed topics, the people nearby (with the user's
// relations) and the chat drafts. When another user signs in on this device, these go, and
// the log-in hands over to a new tab screen, so nothing of the user before shows.
namespace KTAccountSwitch {

// The user the session holds: their id, or nothing while nobody has signed in on this
// device yet (the first start's user name "0").
QString currentUser();
// A log-in or registration has stored its user over `before` (currentUser() until then);
// the same user signing in again keeps what the app kept.
void signedIn(const QString& before);
// Whether the last sign-in was of another user than the one before.
bool isAnotherUser();

}  // namespace KTAccountSwitch
