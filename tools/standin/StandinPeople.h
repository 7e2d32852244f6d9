#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>

// The demo data's people. Each user id stands for one person with one nickname, sex,
// birthday (so one age), picture and signature, whichever answer names them: the people lists, the
// board, the comments, the topics and the favourites say who is who (the first that names
// a person wins), a user with an account (the demo user, the demo peer, a number signed in)
// is their own profile as edited during the run, and an id that no list names is a person
// made up from the id. Every answer of the stand-ins then
// shows each person so, as a real server would from its one table of users.
namespace standin::people {

struct Person {
    QString nickname;
    QString sex;  // "0" not said, "1" a man, "2" a woman
    QDate birthday;
    QString avatar;  // the picture
    QString sign;
};

// Each account's own profile as it stands (an empty object for an id without an account).
void setProfiles(std::function<QJsonObject(const QString& uuid)> profile);
QJsonObject profileOf(const QString& uuid);

// Each user's relation to each person (the follow codes "0" to "3") as the stand-in keeps it
// for the run: `relation` tells the one of the user `viewer` to `id`, `seed` keeps a first
// one of the demo user's where none is kept yet. The first relation a list tells of a
// person is seeded, and every answer then tells the kept one to the user who asks, so the
// board, the lists and the person's page agree, also after a follow.
struct Relations {
    std::function<QString(const QString& viewer, const QString& id)> relation;
    std::function<void(const QString& id, const QString& relation)> seed;
};
void setRelations(Relations relations);

// Learns who is who from the servers' list answers, then dresses every answer they give.
void install(const std::map<kt::test::StandinRole, kt::test::StandinServer*>& servers);

Person personOf(const QString& id);
// The person the lists name under `id` (with a picture), or one made up from the id
// (without one): what the profile of a new account starts from.
Person listed(const QString& id);
// A number of the id's own, for what the lists leave open: the same in every run.
uint digest(const QString& id);
// `answer` with every person in it as the directory has them, and as related to `viewer`.
QJsonValue dressed(const QJsonValue& answer, const QString& viewer);

}  // namespace standin::people
