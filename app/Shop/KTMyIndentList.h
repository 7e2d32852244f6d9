#pragma once

#include "Shop/KTMyIndentModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The orders my orders shows: the order server's entries as they came and their records,
// always the same length (no more than the answer's "count" and its list both hold).
class KTMyIndentList {
public:
    // Takes a successful "getlist" answer, replacing what was held.
    void take(const QJsonObject& answer);
    int count() const { return int(m_dataArray.size()); }
    bool contains(int section) const { return section >= 0 && section < count(); }

    const QJsonArray& dataArray() const { return m_dataArray; }
    const KTMyIndentModel& record(int section) const { return m_records.at(section); }
    qint64 status(int section) const;
    // The order's id as it is sent back ("%@" of "ord_id").
    QString orderId(int section) const;
    // Removes the order with this id; false when it is no longer held.
    bool removeOrder(const QString& orderId);

    static KTMyIndentModel recordOf(const QJsonValue& entry);

private:
    QJsonArray m_dataArray;
    QList<KTMyIndentModel> m_records;
};
