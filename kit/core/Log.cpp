#include "kit/core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <cstdio>

namespace kit::Log {

namespace {

constexpr auto kMask = "***";

// Keys whose values are secrets wherever they appear (query, form, JSON, headers).
const QStringList& sensitiveKeys()
{
    static const QStringList keys = {
        "token",       "access_token",   "imcloudpwd",      "password",  "pwd",
        "newpwd",      "oldpwd",         "sessionid",       "authorization", "key",
        "alipay_client", "unionpay_client", "prepay_id",    "secret",    "client_secret",
        "sign",
    };
    return keys;
}

bool isSensitive(const QString& key)
{
    return sensitiveKeys().contains(key.toLower());
}

struct State {
    QMutex mutex;
    QSet<QString> secrets;
    std::function<void(const QString&)> sink;
#ifdef NDEBUG
    bool privateContent = false;
#else
    bool privateContent = true;
#endif
};

State& state()
{
    static State s;
    return s;
}

const QRegularExpression& pairPattern()
{
    // key=value (query/form), "key":"value" / "key": 123 (JSON), key: value (headers)
    static const QRegularExpression re(
        QStringLiteral(R"((?<![A-Za-z0-9_])(%1)(\"?\s*[:=]\s*\"?)(Basic\s+|Bearer\s+)?([^&\s\",}\]]*))")
            .arg(sensitiveKeys().join('|')),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

}  // namespace

QString redact(const QString& text)
{
    QString out = text;
    out.replace(pairPattern(), QStringLiteral("\\1\\2\\3") + kMask);
    QMutexLocker lock(&state().mutex);
    for (const QString& secret : std::as_const(state().secrets))
        out.replace(secret, kMask);
    return out;
}

QJsonValue redacted(const QJsonValue& value)
{
    if (value.isObject()) {
        QJsonObject obj = value.toObject();
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (isSensitive(it.key()) && !it.value().isNull())
                it.value() = QString::fromLatin1(kMask);
            else
                it.value() = redacted(it.value());
        }
        return obj;
    }
    if (value.isArray()) {
        QJsonArray arr = value.toArray();
        for (auto it = arr.begin(); it != arr.end(); ++it)
            *it = redacted(*it);
        return arr;
    }
    if (value.isString())
        return redact(value.toString());
    return value;
}

QString redactedUrl(const QUrl& url)
{
    QUrl copy = url;
    copy.setUserInfo({});
    return redact(copy.toString(QUrl::FullyDecoded));
}

void addSecret(const QString& value)
{
    if (value.size() < 4)
        return;
    QMutexLocker lock(&state().mutex);
    state().secrets.insert(value);
}

void removeSecret(const QString& value)
{
    QMutexLocker lock(&state().mutex);
    state().secrets.remove(value);
}

void setSink(std::function<void(const QString&)> sink)
{
    QMutexLocker lock(&state().mutex);
    state().sink = std::move(sink);
}

bool privateContentEnabled()
{
    return state().privateContent;
}

void setPrivateContentEnabled(bool enabled)
{
    state().privateContent = enabled;
}

void write(const char* function, int line, const QString& text)
{
    const QString out = QString::asprintf("%s [%d] \n", function, line) + redact(text);
    std::function<void(const QString&)> sink;
    {
        QMutexLocker lock(&state().mutex);
        sink = state().sink;
    }
    if (sink)
        sink(out);
    else
        std::fprintf(stderr, "%s\n", out.toLocal8Bit().constData());
}

}  // namespace kit::Log
