#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

// What the people lists keep between runs: each list's last good answer, as it came, in
// the user defaults. A list shows it before its request is answered; the profile cache
// reads it again at log-in, to name the peers whose messages bring no name.
namespace KTPeopleCache {

// "kKTContactsDataDic" followed by the signed-in user's name: the following list.
QString contactsKey();
// "kKTNearbyListDataDic": the nearby list, whatever its filter.
QString nearbyKey();
// Every key above, for the signed-in user.
QStringList keys();

// The answer kept under `key`; not an object when none is kept.
QJsonValue cached(const QString& key);
// Keeps `reply` under `key` in place of what was there.
void keep(const QString& key, const QJsonValue& reply);

}  // namespace KTPeopleCache
