/*
 * Turns a following-list reply, fresh or cached, into the lists a table shows: system accounts,
 * followed people in reply order, and the same people grouped by the first letter of their pinyin.
 * loadCache() and takeReply() both go through show(), so the two sources are parsed and sorted
 * alike. The groups and contactsSource share the same person objects, and removePeople() takes
 * people out of both. Table sections are one ahead of the group indexes, because section 0 belongs
 * to the system accounts.
 */
#include "PrivateChat/SubClass/KTContactsList.h"

#include "PrivateChat/Common/ChineseToPinyin.h"
#include "PrivateChat/CoreData/KTPeopleCache.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/ParserData/KTContactsDataParser.h"
#include "PrivateChat/SubClass/KTConstactsSystemModel.h"
#include "PrivateChat/SubClass/KTContactsModel.h"
#include "kit/ui/IndexedCollation.h"

#include <algorithm>
#include <numeric>

namespace {

// Keeps the order of the records and drops those that are null or not a T, so the result can be
// shorter than the input.
template <class T>
QList<std::shared_ptr<T>> as(const QList<KTBaseModelPtr>& records)
{
    QList<std::shared_ptr<T>> out;
    for (const KTBaseModelPtr& record : records)
        if (auto typed = std::dynamic_pointer_cast<T>(record))
            out << typed;
    return out;
}

// An empty pinyin gives the null character, whose code 0 sorts before any real letter.
QChar firstLetter(const QString& pinyin)
{
    return pinyin.isEmpty() ? QChar() : pinyin.at(0).toUpper();
}

}  // namespace

bool KTContactsList::loadCache()
{
    const QJsonValue cached = KTPeopleCache::cached(KTPeopleCache::contactsKey());
    if (!cached.isObject())
        return false;
    show(cached.toObject());
    return true;
}

void KTContactsList::takeReply(const QJsonObject& reply)
{
    show(reply);
    // The raw reply is stored rather than the parsed lists, so loadCache() can run it through the
    // same show().
    KTPeopleCache::keep(KTPeopleCache::contactsKey(), reply);
}

void KTContactsList::show(const QJsonObject& reply)
{
    const KTContactsDataParser parser;
    systemSource = as<KTConstactsSystemModel>(parser.dataSystemForDic(reply));
    contactsSource = as<KTContactsModel>(parser.dataParserFormDic(reply));
    dataSource = sortDataArray(contactsSource, &sectionTitles);
    UserProfileManager::sharedInstance().savePeopleInMemory(reply);
}

QList<KTContactsList::Group> KTContactsList::sortDataArray(const QList<Person>& people, QStringList* titles)
{
    const kit::IndexedCollation& collation = kit::IndexedCollation::currentCollation();
    const QStringList sectionTitles = collation.sectionTitles();
    if (titles)
        *titles = sectionTitles;
    const int n = int(sectionTitles.size());
    // One group more than there are titles: with 27 titles the groups run from 0 to 27. `keys`
    // runs parallel to `groups`, holding the pinyin of the person at the same place.
    QList<Group> groups(n + 1);
    QList<QList<QString>> keys(n + 1);
    // This is -1 when the collation has no "#" title; people without pinyin then go to the last
    // titled group, n - 1.
    const int other = int(sectionTitles.indexOf(QStringLiteral("#")));
    // A replaced name is written into the shared person object, so it also shows in the caller's
    // list.
    for (const Person& person : people) {
        // An empty name shows the id from its fifteenth character on (nothing for a shorter id).
        if (!person->nickName().isNull() && person->nickName().isEmpty())
            person->setNickName(person->buddyUUID().mid(14));
        const QString pinyin = ChineseToPinyin::pinyinFromChineseString(person->nickName());
        const int section = pinyin.isEmpty() ? (other >= 0 ? other : n - 1)
                                             : collation.sectionForText(QString(firstLetter(pinyin)));
        groups[section] << person;
        keys[section] << pinyin;
    }
    // Within a group by the first letter of the pinyin, ignoring case; equal letters keep their order.
    for (int g = 0; g <= n; ++g) {
        // Sorts positions instead of people, so that the people and their keys stay matched during
        // the sort. With the keys "3x", "" and "1y" the letters are '3', null and '1', and the
        // order becomes 1, 2, 0.
        QList<int> order(groups[g].size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return firstLetter(keys[g][a]).unicode() < firstLetter(keys[g][b]).unicode();
        });
        Group sorted;
        for (int i : order)
            sorted << groups[g][i];
        groups[g] = sorted;
    }
    return groups;
}

QStringList KTContactsList::dataLetterArray() const
{
    QStringList letters;
    // Stops at the shorter list, which leaves out the extra group that has no title.
    for (int g = 0; g < dataSource.size() && g < sectionTitles.size(); ++g)
        if (!dataSource[g].isEmpty())
            letters << sectionTitles[g];
    return letters;
}

int KTContactsList::numberOfRows(int section) const
{
    if (section == 0)
        return int(systemSource.size());
    // Section 1 reads group 0; a section past the last group has no rows.
    return section - 1 < dataSource.size() ? int(dataSource[section - 1].size()) : 0;
}

KTContactsList::Person KTContactsList::personAt(const kit::IndexPath& indexPath) const
{
    // Section 0 gives g = -1 and so a null person: system accounts are found through systemAt()
    // instead.
    const int g = indexPath.section - 1;
    if (g < 0 || g >= dataSource.size() || indexPath.row < 0 || indexPath.row >= dataSource[g].size())
        return nullptr;
    return dataSource[g][indexPath.row];
}

std::shared_ptr<KTConstactsSystemModel> KTContactsList::systemAt(int row) const
{
    return row >= 0 && row < systemSource.size() ? systemSource[row] : nullptr;
}

QList<kit::IndexPath> KTContactsList::removePeople(const QString& uuid)
{
    // Holds table positions from before the removal, in ascending order, while the lists have
    // already shrunk when the caller gets them. An unknown id gives an empty list.
    QList<kit::IndexPath> rows;
    for (int g = 0; g < dataSource.size(); ++g)
        for (int r = 0; r < dataSource[g].size(); ++r)
            if (dataSource[g][r]->buddyUUID() == uuid)
                rows << kit::IndexPath{g + 1, r};
    // From the bottom up, so the rows above keep their places while they go.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        dataSource[it->section - 1].removeAt(it->row);
    contactsSource.removeIf([&uuid](const Person& p) { return p->buddyUUID() == uuid; });
    return rows;
}
