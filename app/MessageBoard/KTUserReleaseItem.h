#pragma once

#include "Post/KTMessageTableItem.h"

#include <QJsonValue>
#include <QString>
#include <memory>

// One post on a user's posts page: the board's post record, read from fewer keys (no
// author row, pin, promotion link or relation), with the day and month of the cell's date
// line besides.
class KTUserReleaseItem : public KTMessageTableItem {
public:
    static std::shared_ptr<KTUserReleaseItem> detailModelWithDict(const QJsonValue& dict);

    // "0512月" for 5 December: two-digit day, two-digit month, then "月".
    const QString& releaseDate() const { return m_releaseDate; }
    // From the post's Unix time in seconds, as text, in the device's time zone.
    void setReleaseDate(const QString& unixTimeText);

private:
    QString m_releaseDate;
};

using KTUserReleaseItemPtr = std::shared_ptr<KTUserReleaseItem>;
