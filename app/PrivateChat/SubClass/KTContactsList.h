#pragma once

#include "kit/ui/IndexPath.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <memory>

class KTContactsModel;
class KTConstactsSystemModel;

// What the following list shows, apart from any widget: the system accounts, every
// followed person in reply order, and the people in the letter groups of their names'
// pinyin ("A" to "Z", "#", and one group more that stays empty). Table section 0 holds
// the system accounts and section g + 1 group g. The last good reply is cached per user
// (KTPeopleCache::contactsKey()).
class KTContactsList {
public:
    using Person = std::shared_ptr<KTContactsModel>;
    using Group = QList<Person>;

    QList<std::shared_ptr<KTConstactsSystemModel>> systemSource;
    QList<Person> contactsSource;
    QList<Group> dataSource;
    QStringList sectionTitles;

    // Shows the cached reply; false (nothing changed) when none is stored.
    bool loadCache();
    // Shows a good reply and makes it the cache, as it came.
    void takeReply(const QJsonObject& reply);

    // The letter groups of `people` (an empty name is first replaced by the id from its
    // fifteenth character on); fills `titles` with the collation's titles.
    static QList<Group> sortDataArray(const QList<Person>& people, QStringList* titles);
    // The titles of the groups that hold someone.
    QStringList dataLetterArray() const;

    int numberOfSections() const { return 1 + int(dataSource.size()); }
    int numberOfRows(int section) const;
    // The person of a row of sections 1 and up.
    Person personAt(const kit::IndexPath& indexPath) const;
    std::shared_ptr<KTConstactsSystemModel> systemAt(int row) const;
    // Takes everyone listed under `uuid` out of their groups and of `contactsSource`;
    // answers the rows they were on.
    QList<kit::IndexPath> removePeople(const QString& uuid);

private:
    void show(const QJsonObject& reply);
};
