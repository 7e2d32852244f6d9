#include "kit/core/Log.h"
#include "kit/core/LogSetup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#include <cstdio>

namespace kit::Log {

namespace {

constexpr auto kMask = "***";

// Keys whose values are secrets wherever they appear (query, form, JSON, headers).
const QStringList& sensitiveKeys()
{
    static const QStringList keys = {
        "token",           "access_token", "imcloudpwd", "password",      "passwd",    "pwd",
        "newpwd",          "oldpwd",       "sessionid",  "authorization", "key",       "alipay_client",
        "unionpay_client", "prepay_id",    "secret",     "client_secret", "apisecret", "sign",
    };
    return keys;
}

bool isSensitive(const QString& key)
{
    return sensitiveKeys().contains(key.toLower());
}

struct LogState {
    QMutex mutex;
    QSet<QString> secrets;
    std::function<void(const QString&)> sink;
    std::atomic<bool> debug = qEnvironmentVariableIntValue("KT_DEBUG_LOG") == 1;
#ifdef NDEBUG
    bool privateContent = false;
#else
    bool privateContent = true;
#endif
};

LogState& logState()
{
    static LogState s;
    return s;
}

const QRegularExpression& pairPattern()
{
    // A sensitive key, its separator (query/form "=", JSON ":", header ":", the
    // platform's description " = ", or an encoded "=" inside a nested URL), then the
    // value: a quoted text up to its closing quote (escapes included), or a bare value
    // up to the next delimiter, after an optional "Basic "/"Bearer " scheme. JSON that
    // sits escaped inside another JSON text (\"key\":\"value\") is covered too, and so is
    // a key right after a percent-escape ("%3Ftoken%3D…").
    static const QRegularExpression re(
        QStringLiteral(
            R"re((?:(?<![A-Za-z0-9_])|(?<=%[0-9A-Fa-f]{2}))(%1)(\\?"?\s*(?:[:=]|%3[dD])\s*))re"
            R"re((?:"((?:[^"\\]|\\.)*)"|\\"((?:[^"\\]|\\[^"])*)\\"|((?:Basic|Bearer)\s+)?([^&\s",;}\])\\]*)))re")
            .arg(sensitiveKeys().join('|')),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Whether the value that starts at `at` is the mask already, alone in its quotes (plain
// or escaped) or up to a delimiter, so that the pattern would leave it as it is.
bool isMaskedValue(QStringView text, qsizetype at)
{
    while (at < text.size() && text[at].isSpace())
        ++at;
    const QLatin1String mask(kMask);
    QStringView rest = text.mid(at);
    for (QStringView quote : {QStringView(u"\\\""), QStringView(u"\"")}) {
        if (rest.startsWith(quote)) {
            rest = rest.mid(quote.size());
            return rest.startsWith(mask) && rest.mid(mask.size()).startsWith(quote);
        }
    }
    if (!rest.startsWith(mask))
        return false;
    rest = rest.mid(mask.size());
    return rest.isEmpty() || rest[0].isSpace() || QStringView(u"&\",;}])\\").contains(rest[0]);
}

// Whether some separator in `text` has a sensitive key before it and a value not masked
// yet after it, as in every pair the pattern masks (what stands before the key is not
// checked: a wider net). Most lines hold none and skip the pattern, whose first use
// compiles it: a good part of what a short run spends on its log.
bool mayHoldPair(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool encoded = c == u'%' && text.mid(i + 1, 2).compare(u"3d", Qt::CaseInsensitive) == 0;
        if (c != u':' && c != u'=' && !encoded)
            continue;
        // Back over the blanks, a quote and an escape that may stand between key and separator.
        qsizetype end = i;
        while (end > 0 && text[end - 1].isSpace())
            --end;
        if (end > 0 && text[end - 1] == u'"')
            --end;
        if (end > 0 && text[end - 1] == u'\\')
            --end;
        const QStringView before = text.first(end);
        const bool sensitive =
            std::any_of(sensitiveKeys().cbegin(), sensitiveKeys().cend(),
                        [before](const QString& key) { return before.endsWith(key, Qt::CaseInsensitive); });
        if (sensitive && !isMaskedValue(text, i + (encoded ? 3 : 1)))
            return true;
    }
    return false;
}

QString maskPairs(const QString& text)
{
    if (!mayHoldPair(text))
        return text;
    QString out;
    qsizetype done = 0;
    auto it = pairPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(done, m.capturedStart(0) - done);
        out += m.captured(1) + m.captured(2);
        if (m.capturedStart(3) >= 0)
            out += QStringLiteral("\"") + kMask + QStringLiteral("\"");
        else if (m.capturedStart(4) >= 0)  // JSON quoted inside a JSON text
            out += QStringLiteral("\\\"") + kMask + QStringLiteral("\\\"");
        else
            out += m.captured(5) + kMask;
        done = m.capturedEnd(0);
    }
    out += QStringView(text).mid(done);
    return out;
}

}  // namespace

QString redact(const QString& text)
{
    QString out = maskPairs(text);
    QMutexLocker lock(&logState().mutex);
    for (const QString& secret : std::as_const(logState().secrets)) {
        out.replace(secret, kMask);
        // The same secret as it travels inside a URL.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
        if (encoded != secret)
            out.replace(encoded, kMask, Qt::CaseInsensitive);
    }
    return out;
}

QString shownValue(const QString& key, const QString& value)
{
    return isSensitive(key) ? QString::fromLatin1(kMask) : value;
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
    QMutexLocker lock(&logState().mutex);
    logState().secrets.insert(value);
}

void removeSecret(const QString& value)
{
    QMutexLocker lock(&logState().mutex);
    logState().secrets.remove(value);
}

void setSink(std::function<void(const QString&)> sink)
{
    QMutexLocker lock(&logState().mutex);
    logState().sink = std::move(sink);
}

bool privateContentEnabled()
{
    return logState().privateContent;
}

void setPrivateContentEnabled(bool enabled)
{
    logState().privateContent = enabled;
}

bool debugEnabled()
{
    return logState().debug;
}

void setDebugEnabled(bool enabled)
{
    logState().debug = enabled;
}

void applyToQtCategories()
{
    if (!debugEnabled())
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

namespace {

void emitLine(const QString& out)
{
    std::function<void(const QString&)> sink;
    {
        QMutexLocker lock(&logState().mutex);
        sink = logState().sink;
    }
    if (sink)
        sink(out);
    else
        std::fprintf(stderr, "%s\n", out.toLocal8Bit().constData());
}

}  // namespace

void write(const char* function, int line, const QString& text)
{
    emitLine(QString::asprintf("%s [%d] \n", function, line) + redact(text));
}

void warn(const char* function, int line, const QString& text)
{
    // One line, whatever the text holds.
    QString flat = redact(text);
    flat.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    Q_UNUSED(function);
    Q_UNUSED(line);
    emitLine(QStringLiteral("warning: ") + flat);
}

}  // namespace kit::Log
