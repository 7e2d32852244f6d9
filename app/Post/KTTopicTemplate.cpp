#include "Post/KTTopicTemplate.h"

#include "Common/KTReply.h"

#include "kit/core/Value.h"
#include "kit/net/PercentEncoding.h"

#include <QJsonObject>
#include <algorithm>

namespace KTTopicTemplate {

namespace {

double heightAfter(const QString& address, QLatin1String keyword)
{
    if (!isInUse(address) || !address.contains(QLatin1String("width")))
        return 0;
    const qsizetype at = address.indexOf(keyword);
    if (at < 0)
        return 0;
    // The number sits in the three characters after the keyword; a shorter tail is read
    // as far as it goes. A negative height would fold the rows below over the form.
    return std::max(0.0, kit::doubleValue(address.mid(at + keyword.size(), 3)));
}

}  // namespace

bool isInUse(const QString& address)
{
    return address.size() > 10;
}

double formHeight(const QString& address)
{
    return heightAfter(address, QLatin1String("wheight"));
}

double displayHeight(const QString& address)
{
    return heightAfter(address, QLatin1String("rheight"));
}

QUrl displayURL(const QString& address, const QString& extend)
{
    // extend is the post's own data: one path component, never a way to add segments or a query.
    const QUrl url(address + QLatin1Char('/') + QString::fromLatin1(kit::percentEncodePathComponent(extend)),
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return url;
}

QString extendText(const QJsonValue& message)
{
    if (!message.isObject() && !message.isArray())
        return QString("");
    QString text = QString::fromUtf8(kit::toJson(message, true));
    text.remove(QLatin1Char(' '));
    return text;
}

SendData readSendData(const QString& answer)
{
    SendData out;
    out.extend = QString("");
    const QJsonValue parsed = kit::parseJson(answer.toUtf8());
    if (!parsed.isObject())
        return out;
    // The form's own envelope: {"status", "message"}, 1 (or "1") when it has its data.
    const KTReply reply(
        parsed, {QStringLiteral("status"), 1, QStringLiteral("message"), KTReply::Reading::NumberOrText});
    if (!reply.isSuccess()) {
        out.refused = true;
        out.message = reply.message();
        return out;
    }
    out.extend = extendText(reply.value(QStringLiteral("message")));
    return out;
}

}  // namespace KTTopicTemplate
