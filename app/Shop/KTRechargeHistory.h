#pragma once

#include <QList>
#include <QString>

// The numbers recharged before, as the recharge screen lists them: the account's own
// number first ("绑定号"), then the recharged numbers newest first, each labelled with
// its contact's name or "不在通讯录中", then the row "清空记录" once there is one. Kept
// whole in the user defaults under kKTPhoneRechargeHistoryRecord.
class KTRechargeHistory {
public:
    static inline const QString kKTPhoneRechargeHistoryRecord =
        QStringLiteral("kKTPhoneRechargeHistoryRecord");
    static inline const QString kKTPhoneRechargeMobile = QStringLiteral("kKTPhoneRechargeMobile");
    static inline const QString kKTPhoneRechargeName = QStringLiteral("kKTPhoneRechargeName");
    static inline const QString kBoundName = QStringLiteral("绑定号");
    static inline const QString kClearMobile = QStringLiteral("清空记录");
    static inline const QString kNotInContacts = QStringLiteral("不在通讯录中");

    struct Entry {
        QString mobile;
        QString name;
        bool operator==(const Entry&) const = default;
    };

    // The stored list with a fresh bound-number row for `ownNumber` at the top (a changed
    // account shows its own number). Loading does not save.
    void load(const QString& ownNumber);
    const QList<Entry>& entries() const { return m_entries; }
    bool isClearRow(int row) const;

    // A number whose order now exists: moved or added after the bound-number row with
    // `label`, and saved. The account's own number is not recorded.
    void record(const QString& number, const QString& label, const QString& ownNumber);
    // Back to the bound-number row alone, saved.
    void clear(const QString& ownNumber);

    // The label of `number` from the address book's entries (first match), else "不在通讯录中".
    static QString nameWithMobileInPhoneBook(const QList<Entry>& phoneBooks, const QString& number);
    // An address-book phone value cleaned of "-", "+", no-break spaces, "(", ")" and "）",
    // then of a leading "86".
    static QString machValidateMobile(const QString& value);

private:
    void save() const;

    QList<Entry> m_entries;
};
