#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// One reading of the servers' answers, so that every screen decides success the same way.
// The community, API and package servers answer {"status", "objlist", "mags"} with 200 for
// success; the account and order servers answer {"Result", "msg"} with 0. A reply that is
// not a dictionary, lacks its status key, or holds a status that is not exactly a whole
// number (or, where the caller reads text too, that number's own decimal text) is never a
// success: 200.5, "200abc", " 200" and "0200" are not 200.
class KTReply {
public:
    enum class Reading {
        NumberOrText,  // 200 and "200" alike
        NumberOnly,    // "200" is not a status
    };
    struct Envelope {
        QString statusKey;
        qint64 success;
        QString messageKey;
        Reading reading;
    };
    // {"status", "objlist", "mags"}, 200 for success.
    static Envelope statusEnvelope(Reading reading = Reading::NumberOrText);
    // {"Result", "msg"}, 0 for success.
    static Envelope resultEnvelope(Reading reading = Reading::NumberOrText);

    KTReply(const QJsonValue& reply, Envelope envelope);
    // A community, API or package server's answer.
    static KTReply status(const QJsonValue& reply, Reading reading = Reading::NumberOrText);
    // An account or order server's answer.
    static KTReply result(const QJsonValue& reply, Reading reading = Reading::NumberOrText);

    bool isDictionary() const { return m_reply.isObject(); }
    // The status as a whole number; nothing when the reply is not a dictionary or its status
    // is missing, null, fractional, out of range or any other text.
    std::optional<qint64> code() const;
    bool isSuccess() const { return code() == m_envelope.success; }
    bool hasCode(qint64 value) const { return code() == value; }

    // The message as a notice box shows it: the "%@" text, "(null)" when it is missing.
    QString message() const;
    // The message as text, "" when it is missing or null.
    QString messageText() const;

    // The reply's value under `key` (Undefined when the reply is not a dictionary).
    QJsonValue value(const QString& key) const;
    // "objlist", the payload of the status envelope.
    QJsonValue payload() const;
    // The payload's list under `key` ("lists" for the post lists); nothing when it is not a list.
    std::optional<QJsonArray> list(const QString& key = QStringLiteral("lists")) const;

    const QJsonValue& raw() const { return m_reply; }

    // The exact whole-number reading on its own, for values read like a status.
    static std::optional<qint64> wholeNumber(const QJsonValue& value, Reading reading);

private:
    QJsonValue m_reply;
    Envelope m_envelope;
};
