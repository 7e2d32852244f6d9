#pragma once

#include "Common/KTAccessNetInfo.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

// What the servers' replies give the session, read apart from the session itself. Each
// value is a text field (a string, or a number's text) of a sane length; the secrets (the
// access token and the messaging password) are strings only. A missing key,
// a JSON null, a list, a dictionary or an over-long text gives nothing, so the session
// keeps what it had.
namespace KTSessionFields {

struct Value {
    KTAccessNetInfo::Field field;
    QString text;
};
using Values = QList<Value>;

// The values under `keys` of a reply dictionary whose keys are the session's field names
// ("access_token", "uuid", "chan_id"…), in the order of `keys`; unknown keys give nothing.
Values read(const QJsonValue& reply, const QStringList& keys);

// A hotspot environment ({"chan_id", "router_mac"}): the channel, and the router MAC only
// when its text is longer than 11 characters (otherwise the all-zero MAC, which the
// session refuses, so a router MAC learnt earlier stays).
Values fromEnvironment(const QJsonValue& env);
// The hotspot authorisation's "objlist": the environment of "env_info", then the fields
// of "user_info", in the order they are written.
Values fromAuthorisation(const QJsonValue& objlist);

// The phone's MAC in a "getMyDevMac" reply ("objlist" "mac") as the session keeps it; a
// null text when the reply holds none.
QString mobileMac(const QJsonValue& reply);

// The text `values` give `field`; null when they give none.
QString textOf(const Values& values, KTAccessNetInfo::Field field);

// Writes the values into the session, in order, each under its field's rule.
inline void store(const Values& values)
{
    auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    for (const Value& value : values)
        session.setField(value.field, value.text);
}

}  // namespace KTSessionFields
