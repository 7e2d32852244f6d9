/*
 * Holds the recharged numbers in memory and writes the whole list to the user defaults whenever it
 * changes. Loading rebuilds the bound-number row from the number passed in, so load comes before
 * record, which relies on that row being at index 0. Two static helpers, which touch no stored
 * state, clean and label address-book numbers.
 */
#include "Shop/KTRechargeHistory.h"

#include "Common/KTUtility.h"
#include "kit/core/Value.h"

#include <QJsonArray>
#include <QJsonObject>

void KTRechargeHistory::load(const QString& ownNumber)
{
    m_entries.clear();
    const QJsonArray stored = KTUtility::getUserDefaults(kKTPhoneRechargeHistoryRecord).toArray();
    for (const QJsonValue& element : stored) {
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        const QString name = kit::textField(entry.value(kKTPhoneRechargeName));
        // The stored bound row may belong to another account, so it is dropped here and a fresh
        // one is put on top below.
        if (name == kBoundName)
            continue;
        m_entries.append({kit::textField(entry.value(kKTPhoneRechargeMobile)), name});
    }
    m_entries.prepend({ownNumber, kBoundName});
}

bool KTRechargeHistory::isClearRow(int row) const
{
    return row >= 0 && row < m_entries.size() && m_entries.at(row).mobile == kClearMobile;
}

void KTRechargeHistory::record(const QString& number, const QString& label, const QString& ownNumber)
{
    if (number == ownNumber)
        return;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).mobile == number && m_entries.at(i).name != kBoundName) {
            m_entries.removeAt(i);
            break;
        }
    }
    // With the bound row alone, this gives bound, clear, and the insert at 1 then makes bound,
    // number, clear. Repeating a lone number leaves two rows after its removal, so no second clear
    // row is added.
    if (m_entries.size() == 1)
        m_entries.append({kClearMobile, QString()});
    m_entries.insert(std::min<qsizetype>(1, m_entries.size()), {number, label});
    save();
}

void KTRechargeHistory::clear(const QString& ownNumber)
{
    m_entries = {{ownNumber, kBoundName}};
    save();
}

void KTRechargeHistory::save() const
{
    QJsonArray list;
    for (const Entry& entry : m_entries)
        list.append(QJsonObject{{kKTPhoneRechargeMobile, entry.mobile.isNull() ? QString("") : entry.mobile},
                                {kKTPhoneRechargeName, entry.name.isNull() ? QString("") : entry.name}});
    KTUtility::setUserDefaults(list, kKTPhoneRechargeHistoryRecord);
}

QString KTRechargeHistory::nameWithMobileInPhoneBook(const QList<Entry>& phoneBooks, const QString& number)
{
    for (const Entry& entry : phoneBooks)
        if (entry.mobile == number)
            return entry.name;
    return kNotInContacts;
}

QString KTRechargeHistory::machValidateMobile(const QString& value)
{
    QString text = value;
    for (const QString& mark : {QStringLiteral("-"), QStringLiteral("+"), QStringLiteral("\u00A0"),
                                QStringLiteral("("), QStringLiteral(")"), QStringLiteral("\uFF09")})
        text.remove(mark);
    // The marks must go first: "+86-139" becomes "86139" and only then starts with "86", leaving
    // "139".
    if (text.startsWith(QStringLiteral("86")))
        text.remove(0, 2);
    return text;
}
