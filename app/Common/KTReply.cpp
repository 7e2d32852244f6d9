/*
 * Reads a server's reply through an Envelope, which names the status, message and payload keys and
 * says what success is. The static makers pair a reply with one of the envelopes; code() and
 * isSuccess() then judge the status strictly, while looseCode() and message() go through its
 * described text. Most readers fetch through value(), which gives Undefined for a reply that is
 * not an object.
 */
#include "Common/KTReply.h"

#include "kit/core/Value.h"

#include <QJsonObject>
#include <cmath>

KTReply::Envelope KTReply::statusEnvelope(Reading reading)
{
    return {QStringLiteral("status"), 200, QStringLiteral("mags"), reading};
}

KTReply::Envelope KTReply::resultEnvelope(Reading reading)
{
    return {QStringLiteral("Result"), 0, QStringLiteral("msg"), reading};
}

KTReply::Envelope KTReply::uploadEnvelope(Reading reading)
{
    Envelope envelope = resultEnvelope(reading);
    envelope.payloadKey = QStringLiteral("avatar");
    return envelope;
}

KTReply::Envelope KTReply::updateEnvelope()
{
    // The 0 plays no part here: for a word status isSuccess() compares successWord and code()
    // gives nothing.
    return {QStringLiteral("result"), 0, QStringLiteral("statement"), Reading::Word, QStringLiteral("ok")};
}

KTReply::KTReply(const QJsonValue& reply, Envelope envelope) : m_reply(reply), m_envelope(std::move(envelope))
{
}

KTReply KTReply::status(const QJsonValue& reply, Reading reading)
{
    return KTReply(reply, statusEnvelope(reading));
}

KTReply KTReply::result(const QJsonValue& reply, Reading reading)
{
    return KTReply(reply, resultEnvelope(reading));
}

KTReply KTReply::upload(const QJsonValue& reply, Reading reading)
{
    return KTReply(reply, uploadEnvelope(reading));
}

KTReply KTReply::update(const QJsonValue& reply)
{
    return KTReply(reply, updateEnvelope());
}

std::optional<qint64> KTReply::wholeNumber(const QJsonValue& value, Reading reading)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Within ±2^53 every whole double is exact; beyond it a "status" is no status.
        constexpr double kLimit = 9007199254740992.0;
        // These tests must come before the cast, because converting NaN, infinity or a double
        // outside the range of qint64 is undefined. 200.0 passes and gives 200; 200.5 is stopped
        // by the trunc test.
        if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > kLimit)
            return std::nullopt;
        return qint64(number);
    }
    if (reading != Reading::NumberOrText || !value.isString())
        return std::nullopt;
    // Only the number's own decimal text: no blanks, sign "+", leading zeros, point or tail.
    const QString text = value.toString();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    // toLongLong() accepts more spellings than wanted, so the number is printed back and compared:
    // "0200" parses to 200, prints as "200" and is refused.
    if (!ok || QString::number(number) != text)
        return std::nullopt;
    return number;
}

std::optional<qint64> KTReply::code() const
{
    if (!m_reply.isObject() || m_envelope.reading == Reading::Word)
        return std::nullopt;
    return wholeNumber(m_reply.toObject().value(m_envelope.statusKey), m_envelope.reading);
}

bool KTReply::isSuccess() const
{
    // A missing key or a reply that is not an object gives Undefined, which equals no string, so
    // neither counts as success.
    if (m_envelope.reading == Reading::Word)
        return value(m_envelope.statusKey) == QJsonValue(m_envelope.successWord);
    // This compares an optional with a number. An empty optional equals no number, so an
    // unreadable status is not taken for success even where success is 0.
    return code() == m_envelope.success;
}

int KTReply::looseCode() const
{
    return kit::intValue(kit::describe(value(m_envelope.statusKey)));
}

QString KTReply::message() const
{
    return kit::describe(value(m_envelope.messageKey));
}

QString KTReply::messageText() const
{
    return kit::textOrEmpty(value(m_envelope.messageKey));
}

QJsonValue KTReply::value(const QString& key) const
{
    if (!m_reply.isObject())
        return QJsonValue(QJsonValue::Undefined);
    return m_reply.toObject().value(key);
}

QJsonValue KTReply::payload() const
{
    return value(m_envelope.payloadKey);
}

std::optional<QJsonArray> KTReply::list(const QString& key) const
{
    const QJsonValue payload = this->payload();
    // The list sits one level down, as in {"objlist": {"lists": [...]}}; an array directly under
    // the payload key gives nothing.
    if (!payload.isObject())
        return std::nullopt;
    const QJsonValue list = payload.toObject().value(key);
    if (!list.isArray())
        return std::nullopt;
    return list.toArray();
}
