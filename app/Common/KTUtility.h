#pragma once

#include "kit/net/HttpClient.h"

#include <QFont>
#include <QJsonValue>
#include <QString>

// Facts about the phone and the application that go into server requests, the device
// parameter set of "uLogin", the user-defaults wrapper and text metrics. Stateless.
class KTUtility {
public:
    KTUtility() = delete;

    // Request facts.
    static QString getAppVersion();  // "ios_" + bundle version
    static QString getTimestamp();   // Unix seconds, "%.0f"
    static QString getDeviceMAC();   // 12 upper-case hex digits from the advertising id
    static QString getLanguage();
    static QString getDeviceWidth();
    static QString getDeviceHeight();
    static QString getDeviceModel();  // "Apple_<model>_<system version>"
    static double getSystemVersion();
    static QString getIPAddress();  // null when the phone has no IPv4 address but loopback
    static kit::Params uLoginParameter();

    // Hardware identifier to the model name sent to the servers (unknown ones unchanged).
    static QString modelName(const QString& machine);

    // User-defaults wrapper.
    static QJsonValue getUserDefaults(const QString& key);
    // A JSON null is not stored; an undefined value removes the key; always synchronises.
    static void setUserDefaults(const QJsonValue& value, const QString& key);
    static void removeObjectForKey(const QString& key);

    // Text metrics.
    static double singleLineWidthWithString(const QString& text, const QFont& font, double maxWidth);
    static double textHeightString(const QString& text, const QFont& font, double regionWidth,
                                   bool isTotalText, double maxHeight);
};
