#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Facts about the phone and the application build, as the platform reports them.
// Every fact can be pinned by tests (a "iPhone7,2" on system "9.2", only loopback up…).
namespace kit {

class DeviceInfo {
public:
    enum class Idiom { Phone, Pad };

    // CFBundleVersion of the build ("1.0"), without any prefix.
    static QString bundleVersion();
    // The advertising identifier: a UUID made once and kept, upper-case hex with "-".
    static QString advertisingIdentifier();
    // The user's preferred languages, platform-style ("zh-Hans-CN", "en-GB", "en").
    static QStringList preferredLanguages();
    // The hardware identifier (uname's machine field, e.g. "x86_64").
    static QString machine();
    // The kind of device as shown to the user (the platform's "iPhone"); on the desktop the
    // operating system's name.
    static QString model();
    // The app's display name, or its bundle (application) name when it has none.
    static QString appDisplayName();
    // The system version text ("9.2") and the same read as a number.
    static QString systemVersion();
    static double systemVersionNumber();
    // IPv4 addresses in dotted form, in the system's interface order, loopback left out.
    static QStringList ipv4Addresses();
    static Idiom idiom();

    // A locale tag ("zh-CN", "zh_TW", "en-US", "C") as the platform lists it.
    static QString platformLanguageTag(const QString& localeTag);

    // Test pins; unset fields answer the real facts.
    struct Overrides {
        std::optional<QString> bundleVersion;
        std::optional<QStringList> preferredLanguages;
        std::optional<QString> machine;
        std::optional<QString> model;
        std::optional<QString> appDisplayName;
        std::optional<QString> systemVersion;
        std::optional<QStringList> ipv4Addresses;
        std::optional<Idiom> idiom;
    };
    static void setOverrides(const Overrides& overrides);
    static void resetOverrides();
    // Where the advertising identifier is kept (tests point it into a temporary folder).
    static void setIdentifierPath(const QString& path);
    static QString identifierPath();
};

}  // namespace kit
