/*
 * Keeps one table of accounts for the whole process, keyed by phone number and seeded with the
 * demo user and the demo peer on first use. Lookups by number, token or user id read that table;
 * an id or token built from a number that has no account yet makes the account on the spot, the
 * same way as a log-in. Making an account tells the listeners, so a listener has to be added
 * before the accounts it wants to hear of. A request is matched to one of these accounts by its
 * token first, then by the users it names.
 */
#include "StandinAccounts.h"

#include "StandinFixtures.h"
#include "StandinPeople.h"

#include "support/fixtures/AccountFixtures.h"
#include "support/fixtures/AppCoreFixtures.h"

#include "kit/core/Value.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <map>
#include <vector>

namespace standin::accounts {

namespace {

// What another number's id and token are made of: the number after a fixed head.
const QString kUuidHead = QStringLiteral("20160101000");
const QString kTokenHead = QStringLiteral("access-token-");

struct Table {
    std::map<QString, Account> byNumber;  // a map: the references handed out stay valid
    // Called in the order they were added. The two seeded accounts are put into the map directly
    // and reach no listener.
    std::vector<std::function<void(const Account&)>> listeners;
};

Table& table()
{
    static Table t = [] {
        Table made;
        Account demo{QString::fromLatin1(kt::test::fixtures::kDemoUsername),
                     QString::fromLatin1(kt::test::fixtures::kDemoUuid),
                     QString::fromLatin1(kt::test::fixtures::kDemoAccessToken),
                     QString::fromLatin1(kt::test::fixtures::kDemoImPassword), true};
        Account peer{QString::fromLatin1(peer::kUsername), QString::fromLatin1(peer::kUuid),
                     QString::fromLatin1(peer::kAccessToken), QString::fromLatin1(peer::kImPassword)};
        made.byNumber.emplace(demo.number, demo);
        made.byNumber.emplace(peer.number, peer);
        return made;
    }();
    return t;
}

// A phone number as the log-in takes one: 11 digits, the first a 1.
bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^1\\d{10}$"));
    return number.match(text).hasMatch();
}

Account& made(const QString& number, bool completed)
{
    // Number 13912345678 gets the id 2016010100013912345678 and the token
    // "access-token-13912345678"; remade() cuts the same heads off again.
    Account account{number, kUuidHead + number, kTokenHead + number, QStringLiteral("im-password-") + number};
    account.completed = completed;
    // Would overwrite an account already there, so callers first make sure that the number has
    // none.
    Account& kept = table().byNumber.insert_or_assign(number, account).first->second;
    // A listener must not call whenMade() from here: the vector could move its elements under this
    // loop.
    for (const auto& listener : table().listeners)
        listener(kept);
    return kept;
}

// The number an id or token made from one names, when it has no account yet (a token kept
// by the app from an earlier run of the stand-ins): its account as a log-in makes it.
const Account* remade(const QString& text, const QString& head)
{
    // The head alone is not enough: "access-token-abc" names no phone number and gives nullptr.
    if (!text.startsWith(head) || !isNumber(text.mid(head.size())))
        return nullptr;
    // Goes through signIn(), so the account comes back as completed even if it was first made by a
    // registration.
    return &signIn(text.mid(head.size()));
}

}  // namespace

const Account& demo()
{
    return table().byNumber.at(QString::fromLatin1(kt::test::fixtures::kDemoUsername));
}

bool isDemo(const QString& uuid)
{
    return uuid == demo().uuid || uuid == u"me";
}

const Account* ofNumber(const QString& number)
{
    const auto found = table().byNumber.find(number);
    return found == table().byNumber.end() ? nullptr : &found->second;
}

const Account* ofToken(const QString& token)
{
    if (token.isEmpty())
        return nullptr;
    for (const auto& [number, account] : table().byNumber)
        if (account.token == token)
            return &account;
    return remade(token, kTokenHead);
}

const Account* ofUuid(const QString& uuid)
{
    if (uuid.isEmpty())
        return nullptr;
    if (uuid == u"me")
        return &demo();
    for (const auto& [number, account] : table().byNumber)
        if (account.uuid == uuid)
            return &account;
    return remade(uuid, kUuidHead);
}

const Account& signIn(const QString& number)
{
    if (const Account* known = ofNumber(number))
        return *known;
    return made(number, true);
}

const Account* registerNumber(const QString& number)
{
    if (ofNumber(number))
        return nullptr;
    return &made(number, false);
}

const Account& asking(const kt::test::RecordedRequest& request)
{
    // The token comes in the query, or in a posted form or JSON body.
    for (const QString& token : {request.queryValue("token"), request.formValue("token"),
                                 kit::textOrEmpty(request.json()[QStringLiteral("token")])})
        if (const Account* account = ofToken(token))
            return *account;
    // Reached also when a token was sent but matches no account. "currentid" goes first because a
    // request for another person's posts carries both: the viewer there, the person looked at in
    // "userid".
    for (const char* key : {"currentid", "userid"})
        if (const Account* account = ofUuid(request.queryValue(QLatin1String(key))))
            return *account;
    return demo();
}

void whenMade(std::function<void(const Account&)> listener)
{
    table().listeners.push_back(std::move(listener));
}

QJsonObject logInReply(const Account& account)
{
    const QJsonObject profile = people::profileOf(account.uuid);
    // Whatever keys demoLogin() supplies beyond those overwritten below stay as it wrote them,
    // whoever signs in; a key that differs by user has to be overwritten here.
    QJsonObject reply = kt::test::fixtures::demoLogin(kit::textOrEmpty(profile.value("completed")));
    const QJsonArray photos = profile.value("avatars").toArray();
    reply.insert("access_token", account.token);
    reply.insert("uuid", account.uuid);
    reply.insert("username", account.number);
    reply.insert("imcloudid", kt::test::fixtures::messagingIdOf(account.uuid));
    reply.insert("imcloudpwd", account.imPassword);
    reply.insert("nickname", kit::textOrEmpty(profile.value("nickname")));
    // The first photo of the profile is the avatar. Without photos the key is still sent, with an
    // empty text.
    reply.insert("avatar", photos.isEmpty() ? QString() : kit::textOrEmpty(photos.first()));
    reply.insert("sex", kit::textOrEmpty(profile.value("sex")));
    reply.insert("birthday", kit::textOrEmpty(profile.value("birthday")));
    return reply;
}

}  // namespace standin::accounts
