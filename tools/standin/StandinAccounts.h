#pragma once

#include "support/StandinServer.h"

#include <QJsonObject>
#include <QString>
#include <functional>

// One account per phone number, as the account server keeps them: the demo user's (the demo
// number, with the demo data's profile, posts, favourites, orders and follows), the demo
// peer's (see StandinFixtures.h), and every other number's own, empty: made by its
// registration, or by its first log-in, as the stand-in takes any number and password.
// Each has its own user id, access token and messaging account, and every stand-in answers
// whoever asks with their own account's data.
//
// Another number's id, token and messaging password are made from the number, so the
// account is known again by them after the stand-in program starts afresh (what it kept
// for the run, such as profile edits, starts afresh too).
namespace standin::accounts {

struct Account {
    QString number;
    QString uuid;
    QString token;
    QString imPassword;
    bool demo = false;
    // Made with a profile (a registration's waits for the first profile form).
    bool completed = true;
};

const Account& demo();
// The demo user's id, or the fixtures' name for the signed-in user ("me").
bool isDemo(const QString& uuid);

// The account of a number, an access token or a user id; nullptr when there is none.
const Account* ofNumber(const QString& number);
const Account* ofToken(const QString& token);
const Account* ofUuid(const QString& uuid);

// The account a log-in with `number` signs in to, made with a profile of its own when the
// number had none.
const Account& signIn(const QString& number);
// A new account for `number`, its profile left to the first profile form; nullptr when the
// number has one already.
const Account* registerNumber(const QString& number);
// Whose request it is: the account of its access token ("token", in the query, a form or a
// JSON body), else of the user it is asked for ("currentid", then "userid"); the demo
// user's when it names nobody known.
const Account& asking(const kt::test::RecordedRequest& request);

// Told of every account made from now on (the private messaging server registers it).
void whenMade(std::function<void(const Account&)> listener);

// What the log-in answers for `account`: Result 0, its identity and its profile as it
// stands, "completed" "0" while a registration's profile is not filled in.
QJsonObject logInReply(const Account& account);

}  // namespace standin::accounts
