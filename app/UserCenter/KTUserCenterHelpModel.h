#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <memory>

// One question of the help with its answer, and the address of its picture help ("" when
// it has none).
class KTUserCenterHelpModel {
public:
    QString ID;
    QString title;
    QString content;
    QString url;
    bool isOpenUp = false;

    bool hasLink() const { return !url.isEmpty(); }

    // A closed record from a server item; a missing or null value reads "".
    static std::shared_ptr<KTUserCenterHelpModel> detailWithNSDictionary(const QJsonObject& item);
    // The records of a help list answer's "objlist": one per dictionary, in order; anything
    // else in the list is no question and is skipped.
    static QList<std::shared_ptr<KTUserCenterHelpModel>> listWithObjlist(const QJsonValue& objlist);
    // The thirteen built-in questions, all closed and without links.
    static QList<std::shared_ptr<KTUserCenterHelpModel>> builtInList();
    // What the customer-service row says: the hot-line as written, and its digits to dial.
    static QString hotLine();
    static QString officialQQ();
};

using KTUserCenterHelpModelPtr = std::shared_ptr<KTUserCenterHelpModel>;
