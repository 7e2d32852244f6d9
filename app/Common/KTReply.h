#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// One reading of the servers' answers, so that every screen decides success the same way.
// The community, API and package servers answer {"status", "objlist", "mags"} with 200 for
// success; the account and order servers answer {"Result", "msg"} with 0, and so does the
// avatar upload, whose payload is the new picture's address under "avatar"; the update
// server answers {"result", "statement"} with the word "ok". A reply that is not a
// dictionary, lacks its status key, or holds a status that is not exactly a whole number
// (or, where the caller reads text too, that number's own decimal text) is never a
// success: 200.5, "200abc", " 200" and "0200" are not 200. A word status is exactly its
// text: "OK", " ok" and 1 are not "ok". Every other status a screen acts on (-2 a refused
// log-in, 409, 422) is asked of hasCode(), never compared as text.
class KTReply {
public:
    enum class Reading {
        NumberOrText,  // 200 and "200" alike
        NumberOnly,    // "200" is not a status
        Word,          // the status is a text, compared exactly ("ok")
    };
    struct Envelope {
        QString statusKey;
        qint64 success;
        QString messageKey;
        Reading reading;
        // For a word status, the word that means success.
        QString successWord = {};
        QString payloadKey = QStringLiteral("objlist");
    };
    // {"status", "objlist", "mags"}, 200 for success.
    static Envelope statusEnvelope(Reading reading = Reading::NumberOrText);
    // {"Result", "msg"}, 0 for success.
    static Envelope resultEnvelope(Reading reading = Reading::NumberOrText);
    // The avatar upload: {"Result", "avatar", "msg"}, 0 for success, "avatar" the payload.
    static Envelope uploadEnvelope(Reading reading = Reading::NumberOrText);
    // The update server: {"result", "statement"}, the word "ok" for an offered version.
    static Envelope updateEnvelope();

    KTReply(const QJsonValue& reply, Envelope envelope);
    // A community, API or package server's answer.
    static KTReply status(const QJsonValue& reply, Reading reading = Reading::NumberOrText);
    // An account or order server's answer.
    static KTReply result(const QJsonValue& reply, Reading reading = Reading::NumberOrText);
    // The avatar upload's answer.
    static KTReply upload(const QJsonValue& reply, Reading reading = Reading::NumberOrText);
    // The update server's answer.
    static KTReply update(const QJsonValue& reply);

    bool isDictionary() const { return m_reply.isObject(); }
    // The status as a whole number; nothing when the reply is not a dictionary or its status
    // is missing, null, fractional, out of range or any other text (always for a word status).
    std::optional<qint64> code() const;
    bool isSuccess() const;
    bool hasCode(qint64 value) const { return code() == value; }
    // The loose reading one older screen keeps (the package screen's account expiry): the
    // leading whole number of the status's text as a notice box shows it, 0 when the text
    // starts with none, so a missing status, "0abc" and 0.5 all read 0. Nothing new reads so.
    int looseCode() const;

    // The message as a notice box shows it: the "%@" text, "(null)" when it is missing.
    QString message() const;
    // The message as text, "" when it is missing or null.
    QString messageText() const;

    // The reply's value under `key` (Undefined when the reply is not a dictionary).
    QJsonValue value(const QString& key) const;
    // The envelope's payload: "objlist", or the upload's "avatar".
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
