/*
 * Turns session data, stored defaults and settings into plain values that a view can show or open.
 * Nothing here keeps state: the row table rereads the stored package flag on each call, and the
 * age and expiry texts take the current day and time from the caller. Both web addresses go
 * through addressWithQuery, which encodes the values and joins them to a base address from the
 * settings.
 */
#include "UserCenter/KTUserCenterInfo.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/SZKestrum.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/net/PercentEncoding.h"
#include "kit/ui/Color.h"

#include <algorithm>

namespace KTUserCenterInfo {

namespace {

// A day before the last second that "yyyy" can write, so that every time zone still
// shows a year of four digits; later expiries read as it.
constexpr qint64 kLatestExpiry = 253402300799 - 86400;
constexpr qint64 kRenewWindow = 259200;  // three days

QString showPackage()
{
    return kit::textOrEmpty(KTUtility::getUserDefaults(QString::fromLatin1(kRecordShowPackage)));
}

// "k1=v1&k2=v2…" with each value encoded on its own, after `base`.
QUrl addressWithQuery(const QString& base, const kit::Params& params)
{
    // `base` has to end in "?" or "&" already, since only the pairs themselves are joined here.
    // Keys go in unencoded, so they must be plain names.
    QString query;
    for (const auto& [key, value] : params) {
        if (!query.isEmpty())
            query += u'&';
        query += key + u'=' + QString::fromLatin1(kit::percentEncode(kit::paramText(value)));
    }
    return QUrl(base + query, QUrl::TolerantMode);
}

}  // namespace

Sections userArray()
{
    Sections sections;
    sections.append({
        {"UserCenterMyHotChat", "我的热聊", "0", "KTUserReleaseMessage"},
        {"UsercenterMyCollection", "我的收藏", "0.0M", "KTMyCollection"},
        {"UserCenterMyTopic", "我的话题", "0", "KTMyTopicViewController"},
    });
    // The package rows go between the other two sections, so the settings section has index 1
    // without them and 2 with them.
    if (showPackage() == u"1") {
        sections.append({
            {"UsercenterMyOrder", "上网套餐", "0", "KTGetPackage"},
            {"UserCenterFinancing", QString::fromUtf8(kFinancingName), "0", "KTWebViewController"},
        });
    }
    sections.append({
        {"UserCenterSetting", "设置", "0", "KTSettingViewController"},
        {"UserCenterHelp", "帮助", "0", "KTUserCenterHelp"},
    });
    return sections;
}

bool isFinancingRow(const Row& row)
{
    return row.cellText == QString::fromUtf8(kFinancingName);
}

QString calculateAgeWithBirthday(const QJsonValue& birthday, const QDate& today)
{
    const QString text = birthday.isString() ? birthday.toString() : QString();
    const QStringView year = QStringView(text).left(4);
    const bool fourDigits = year.size() == 4 && std::all_of(year.begin(), year.end(),
                                                            [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!fourDigits)
        return QStringLiteral("0");
    // Only the years count: born 1990-12-31 and asked on 2024-01-01 gives 34.
    return QString::number(today.year() - year.toInt());
}

ExpiresLine expiresLine(const QString& expires, qint64 now)
{
    const qint64 e = kit::integerValue(expires);
    ExpiresLine line;
    const QColor white = kit::Color::whiteColor();
    if (e <= now) {
        line.title = kit::AttributedText(QStringLiteral("尚未购买上网套餐  立即购买"));
        // Ranges are start and length: eight characters and one space in white, then the four of
        // the link from 10, after the second space.
        line.title.addColor(0, 9, white);
        line.title.addColor(10, 4, KTStyle::green());
        return line;
    }
    // The cap keeps the date at 16 characters, which the fixed colour ranges below rely on: 8 for
    // the label plus 16 is 24, and three spaces put the renewal link at 27.
    const QString date = QDateTime::fromSecsSinceEpoch(std::min(e, kLatestExpiry))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    // Tested on the uncapped expiry. Exactly 259200 seconds left still offers renewal; 259201
    // gives the plain, disabled line.
    if (e - now > kRenewWindow) {
        line.enabled = false;
        line.title = kit::AttributedText(QStringLiteral("上网有效期 : %1").arg(date));
        line.title.addColor(0, 24, white);
        return line;
    }
    line.title = kit::AttributedText(QStringLiteral("上网有效期 : %1   马上续费").arg(date));
    line.title.addColor(0, 24, white);
    line.title.addColor(27, 4, KTStyle::green());
    return line;
}

QUrl financingAddress()
{
    KTAccessNetInfo& session = KTAccessNetInfo::shareKTAccessNetInfo();
    const kit::Params params = {
        {"chan", session.chan_id()},
        {"uuid", session.uuid()},
        {"userid", session.username()},
        {"token", session.access_token()},
        {"client_version", KTUtility::getAppVersion()},
        {"timestamp", KTUtility::getTimestamp()},
    };
    const kit::Params signed_ = SZKestrum::dictionaryWithSignature2(params);
    kit::Params ordered = params;
    // Only the signature is taken from the signed set, so the six values keep the order given
    // above and "sign" comes last.
    for (const auto& pair : signed_) {
        if (pair.first == u"sign")
            ordered.append(pair);
    }
    return addressWithQuery(kit::Settings::value(QStringLiteral("kKTFinancingQuorin")), ordered);
}

QUrl changePasswordAddress()
{
    // The setting has to end in a slash, because the path is joined on without one.
    const QString base = kit::Settings::value(QStringLiteral("kKTAppPassportQuorin")) +
                         QStringLiteral("app/wifi/setpassword?");
    return addressWithQuery(base, {{"token", KTAccessNetInfo::shareKTAccessNetInfo().access_token()}});
}

}  // namespace KTUserCenterInfo
