#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// One application: a request from an applicant to a receiver, with a reason and a kind,
// optionally about a group. Kept by the application store as a dictionary whose keys are
// the field names; a missing key reads back as an empty field.
class ApplyEntity {
public:
    QString applicantUsername;
    QString applicantNick;
    QString reason;
    QString receiverUsername;
    QString receiverNick;
    std::optional<qint64> style;
    QString groupId;
    QString groupSubject;

    // The eight fields under their own names, in declaration order (unset ones as null).
    QJsonObject encodeWithCoder() const;
    static ApplyEntity initWithCoder(const QJsonObject& coder);

    bool operator==(const ApplyEntity&) const = default;
};
