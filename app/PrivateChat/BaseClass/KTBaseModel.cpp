#include "PrivateChat/BaseClass/KTBaseModel.h"

#include "kit/core/Value.h"

QString KTBaseModel::text(const QJsonValue& value)
{
    QString text = kit::textField(value);
    // An empty text stays a text: only a missing value is nothing.
    if (text.isNull() && value.isString())
        text = QLatin1String("");
    return text;
}

int KTBaseModel::integer(const QJsonValue& value)
{
    return kit::intValue(value);
}

QString KTBaseModel::described(const QString& text)
{
    return text.isNull() ? QStringLiteral("(null)") : text;
}
