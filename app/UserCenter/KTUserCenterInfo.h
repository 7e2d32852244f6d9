#pragma once

#include "kit/ui/AttributedText.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

// What the "me" tab shows and opens, apart from its views: the row table, the age badge,
// the Internet-validity line and the financing page's address.
namespace KTUserCenterInfo {

inline constexpr auto kFinancingName = "理财推荐（金元宝提供）";
inline constexpr auto kRecordShowPackage = "kRecordShowPackage";

struct Row {
    QString cellImage;
    QString cellText;
    QString cellState;
    QString entryClass;
};
using Sections = QList<QList<Row>>;

// Three sections once the hotspot reported a paid channel ("kRecordShowPackage" is "1"),
// else the first and the last.
Sections userArray();
bool isFinancingRow(const Row& row);

// Current calendar year minus the birth year; "0" for a missing birthday or one whose
// first four characters are not four digits.
QString calculateAgeWithBirthday(const QJsonValue& birthday, const QDate& today);

// The validity line for an expiry `expires` (Unix seconds as text) at `now`.
struct ExpiresLine {
    kit::AttributedText title;
    bool enabled = true;
};
ExpiresLine expiresLine(const QString& expires, qint64 now);

// The financing page for the session: six values, each percent-encoded, then their
// signature over the raw values.
QUrl financingAddress();
// The account server's change-password page for the session's token, the token encoded.
QUrl changePasswordAddress();

}  // namespace KTUserCenterInfo
