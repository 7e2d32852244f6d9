/*
 * Turns loosely typed JSON replies into an ordered list of field and text pairs, which store() in
 * the header then writes into the session. read() does the picking: fromEnvironment() uses it for
 * the channel and adds the router MAC by its own rule, and fromAuthorisation() puts those pairs
 * before the user's. Nothing here touches the session, so a caller can look into a list with
 * textOf() before storing it.
 */
#include "Common/KTSessionFields.h"

#include "Common/KTServerValues.h"
#include "kit/core/Value.h"

#include <QHash>
#include <QJsonObject>

namespace KTSessionFields {

namespace {

using Field = KTAccessNetInfo::Field;

// Doubles as the list of accepted keys: read() skips a key that has no entry here, so a new field
// needs an entry as well as a place in the caller's key list.
const QHash<QString, Field>& fieldsByName()
{
    static const QHash<QString, Field> fields{
        {"chan_id", Field::chan_id},
        {"router_mac", Field::router_mac},
        {"access_token", Field::access_token},
        {"channel_expires", Field::channel_expires},
        {"channel_online", Field::channel_online},
        {"username", Field::username},
        {"nickname", Field::nickname},
        {"online_expires", Field::online_expires},
        {"channel_type", Field::channel_type},
        {"channel_expires_date", Field::channel_expires_date},
        {"imcloudid", Field::imcloudid},
        {"imcloudpwd", Field::imcloudpwd},
        {"avatar", Field::avatar},
        {"sex", Field::sex},
        {"birthday", Field::birthday},
        {"uuid", Field::uuid},
    };
    return fields;
}

}  // namespace

Values read(const QJsonValue& reply, const QStringList& keys)
{
    Values values;
    if (!reply.isObject())
        return values;
    const QJsonObject object = reply.toObject();
    for (const QString& key : keys) {
        const auto field = fieldsByName().constFind(key);
        if (field == fieldsByName().constEnd())
            continue;
        // A secret is text only: a number or a flag is no password or token a server meant.
        const bool secret = *field == Field::access_token || *field == Field::imcloudpwd;
        const QString text = kit::textField(object.value(key), kit::kMaxTextFieldLength, !secret);
        // Null, not empty, is the test for no value: a text that is empty but not null still makes
        // a pair.
        if (!text.isNull())
            values.append({*field, text});
    }
    return values;
}

Values fromEnvironment(const QJsonValue& env)
{
    Values values = read(env, {QStringLiteral("chan_id")});
    const QString routerMac = kit::textField(kit::valueAt(env, {QStringLiteral("router_mac")}));
    // The length is the one check made here: 11 characters give the zeros, 12 pass unchanged. A
    // missing value has length 0, so a router_mac pair is added in either case.
    values.append({Field::router_mac, routerMac.size() > 11 ? routerMac : QStringLiteral("000000000000")});
    return values;
}

Values fromAuthorisation(const QJsonValue& objlist)
{
    if (!objlist.isObject())
        return {};
    Values values = fromEnvironment(objlist[QStringLiteral("env_info")]);
    values += read(objlist[QStringLiteral("user_info")],
                   {"nickname", "online_expires", "channel_expires", "channel_online", "channel_type",
                    "channel_expires_date", "uuid", "imcloudid", "imcloudpwd", "avatar", "sex", "birthday"});
    return values;
}

QString mobileMac(const QJsonValue& reply)
{
    const QJsonValue text = kit::valueAt(reply, {QStringLiteral("objlist"), QStringLiteral("mac")});
    return text.isString() ? KTServerValues::mac(text.toString()) : QString();
}

QString textOf(const Values& values, KTAccessNetInfo::Field field)
{
    // The first match wins, whereas store() writes in order, so the later of two equal fields is
    // written last.
    for (const Value& value : values) {
        if (value.field == field)
            return value.text;
    }
    return QString();
}

}  // namespace KTSessionFields
