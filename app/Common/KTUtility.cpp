#include "KTUtility.h"

#include "KTSettingKeys.h"
#include "KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/core/Strings.h"
#include "kit/core/UserDefaults.h"
#include "kit/core/Value.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/TextMetrics.h"

#include <QHash>

QString KTUtility::getAppVersion()
{
    return QStringLiteral("ios_") + kit::DeviceInfo::bundleVersion();
}

QString KTUtility::getTimestamp()
{
    return kit::Strings::format("%.0f", kit::Clock::now());
}

QString KTUtility::getDeviceMAC()
{
    QString id = kit::DeviceInfo::advertisingIdentifier();
    id.remove(u'-');
    return id.left(12);
}

QString KTUtility::getLanguage()
{
    const QStringList languages = kit::DeviceInfo::preferredLanguages();
    if (languages.isEmpty())
        return {};
    const QString& first = languages.first();
    if (first == u"zh-Hans" || first == u"zh-Hant" || first == u"zh-Hans-CN")
        return QStringLiteral("zh");
    return first;
}

QString KTUtility::getDeviceWidth()
{
    return kit::Strings::format("%.0f", KTStyle::W());
}

QString KTUtility::getDeviceHeight()
{
    return kit::Strings::format("%.0f", KTStyle::H());
}

QString KTUtility::modelName(const QString& machine)
{
    static const QHash<QString, QString> names = [] {
        const QList<std::pair<QStringList, QString>> groups = {
            {{"iPhone1,1"}, "iPhone2G"},
            {{"iPhone1,2"}, "iPhone3G"},
            {{"iPhone2,1"}, "iPhone3GS"},
            {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone4"},
            {{"iPhone4,1"}, "iPhone4S"},
            {{"iPhone5,1", "iPhone5,2"}, "iPhone5"},
            {{"iPhone6,2"}, "iPhone5s"},
            {{"iPhone7,2"}, "iPhone6"},
            {{"iPhone7,1"}, "iPhone6Plus"},
            {{"iPhone8,1"}, "iPhone6s"},
            {{"iPhone8,2"}, "iPhone6sPlus"},
            {{"iPod1,1", "iPod2,1", "iPod3,1", "iPod4,1", "iPod5,1"}, "iPodTouch"},
            {{"iPad1,1"}, "iPad"},
            {{"iPad1,2"}, "iPad3G"},
            {{"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}, "iPad2"},
            {{"iPad2,5", "iPad2,6", "iPad2,7"}, "iPadMini"},
            {{"iPad3,1", "iPad3,2", "iPad3,3"}, "iPad3"},
            {{"iPad3,4", "iPad3,5", "iPad3,6"}, "iPad4"},
            {{"i386", "x86_64"}, "Simulator"},
        };
        QHash<QString, QString> table;
        for (const auto& [ids, name] : groups)
            for (const QString& id : ids)
                table.insert(id, name);
        return table;
    }();
    return names.value(machine, machine);
}

QString KTUtility::getDeviceModel()
{
    return QStringLiteral("Apple_%1_%2")
        .arg(modelName(kit::DeviceInfo::machine()), kit::DeviceInfo::systemVersion());
}

double KTUtility::getSystemVersion()
{
    return kit::DeviceInfo::systemVersionNumber();
}

QString KTUtility::getIPAddress()
{
    const QStringList addresses = kit::DeviceInfo::ipv4Addresses();
    return addresses.isEmpty() ? QString() : addresses.first();
}

kit::Params KTUtility::uLoginParameter()
{
    const kit::Params params = {
        {"chan", "45"},
        {"phonenum", ""},
        {"worknum", ""},
        {"pmac", getDeviceMAC()},
        {"ver", getAppVersion()},
        {"logaction", "lg"},
        {"timestamp", getTimestamp()},
        {"imei", kit::Settings::value(KTSettingKeys::imei)},
        {"nmac", ""},
        {"smac", ""},
        {"lan", getLanguage()},
        {"width", getDeviceWidth()},
        {"height", getDeviceHeight()},
        {"ua", getDeviceModel()},
    };
    QStringList lines;
    for (const auto& [key, value] : params)
        lines << key + QStringLiteral(" = ") + kit::paramText(value);
    KT_LOG(QStringLiteral("KTUtility ->{%1}").arg(lines.join(QStringLiteral("; "))));
    return params;
}

QJsonValue KTUtility::getUserDefaults(const QString& key)
{
    return kit::UserDefaults::standard().object(key);
}

void KTUtility::setUserDefaults(const QJsonValue& value, const QString& key)
{
    auto& defaults = kit::UserDefaults::standard();
    if (value.isUndefined())
        defaults.remove(key);
    else if (!value.isNull())
        defaults.set(value, key);
    defaults.synchronize();
}

void KTUtility::removeObjectForKey(const QString& key)
{
    kit::UserDefaults::standard().remove(key);
}

double KTUtility::singleLineWidthWithString(const QString& text, const QFont& font, double maxWidth)
{
    // The labels' own layout, so a row sized here shows its text whole (a CJK fallback
    // font's lines are taller than the primary font's metrics say).
    const double width = kit::TextMetrics::singleLineWidth(text, font);
    return width > maxWidth ? maxWidth : width;
}

double KTUtility::textHeightString(const QString& text, const QFont& font, double regionWidth,
                                   bool isTotalText, double maxHeight)
{
    double height = 0;
    if (!text.isEmpty())
        height = kit::TextMetrics::boundingRect(text, font, regionWidth).height();
    height = std::max(height, 0.0);
    return isTotalText ? height : std::min(height, maxHeight);
}
