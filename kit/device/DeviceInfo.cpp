/*
 * Answers questions about the device and the build from Qt, uname and getifaddrs, after looking
 * for a pinned value in one process-wide Overrides object. systemVersionNumber is read from
 * systemVersion, so one pin moves both. The advertising identifier has no pin: it comes from
 * memory, then from its file, and is made anew only when neither has a valid one, and tests
 * redirect it with setIdentifierPath.
 */
#include "kit/device/DeviceInfo.h"

#include "kit/core/Files.h"
#include "kit/core/FirstFrame.h"
#include "kit/device/BundleConfig.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/utsname.h>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUuid>

namespace kit {

namespace {

DeviceInfo::Overrides& pins()
{
    static DeviceInfo::Overrides o;
    return o;
}

QString& idPath()
{
    static QString path;
    return path;
}

QString& cachedId()
{
    static QString id;
    return id;
}

bool isUpperUuid(const QString& text)
{
    // Parses the text and prints it back, so only the exact upper-case form without braces passes.
    // Lower-case or braced text can parse but does not match, and the null UUID is refused.
    const QUuid uuid = QUuid::fromString(text);
    return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces).toUpper() == text;
}

}  // namespace

QString DeviceInfo::bundleVersion()
{
    return pins().bundleVersion.value_or(QStringLiteral(KT_BUNDLE_VERSION));
}

QString DeviceInfo::identifierPath()
{
    if (!idPath().isEmpty())
        return idPath();
    // Device-wide, not per application, like the platform's advertising identifier.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/kit-device/advertising-identifier");
}

void DeviceInfo::setIdentifierPath(const QString& path)
{
    idPath() = path;
    // The id in memory belongs to the old path; once it is dropped, the next request reads or
    // creates the file at the new one. An empty path brings back the default location.
    cachedId().clear();
}

QString DeviceInfo::advertisingIdentifier()
{
    if (!cachedId().isEmpty())
        return cachedId();
    // Read once, so a write put off until after the first frame still goes to the file looked up
    // here, even if the path is changed in between.
    const QString path = identifierPath();
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromLatin1(in.readAll()).trimmed();
        // Trimming lets a trailing newline pass. Any other content falls through, and the new id
        // made below is written to the same path.
        if (isUpperUuid(stored))
            return cachedId() = stored;
    }
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Made on the first run, when the first frame need not wait for the disk.
    if (FirstFrame::holdsThisThread())
        FirstFrame::after(nullptr, [path, bytes = made.toLatin1()] { Files::writeAtomic(path, bytes); });
    else
        Files::writeAtomic(path, made.toLatin1());
    // Kept in memory even when it could not be stored, so one run answers one id.
    return cachedId() = made;
}

// Splits the tag into language, script and region and joins them again with dashes: "zh_TW.UTF-8"
// becomes "zh-TW", gains the script Hant from its region and leaves as "zh-Hant-TW", while
// "en-Latn-US" leaves as "en-US".
QString DeviceInfo::platformLanguageTag(const QString& localeTag)
{
    QString tag = localeTag;
    tag.replace(QLatin1Char('_'), QLatin1Char('-'));
    tag = tag.section(QLatin1Char('.'), 0, 0);  // "zh_CN.UTF-8"
    if (tag.isEmpty() || tag == QLatin1String("C") || tag == QLatin1String("POSIX"))
        return QStringLiteral("en");
    const QStringList parts = tag.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    const QString language = parts.value(0).toLower();
    QString script;
    QString region;
    for (int i = 1; i < parts.size(); ++i) {
        // Parts are told apart by length alone: four characters make a script, two or three a
        // region, and other lengths are dropped. If a kind repeats, the last one wins.
        if (parts[i].size() == 4)
            script = parts[i].left(1).toUpper() + parts[i].mid(1).toLower();
        else if (parts[i].size() == 2 || parts[i].size() == 3)
            region = parts[i].toUpper();
    }
    // A script given in the tag wins over the region, so "zh-Hans-HK" keeps Hans. A bare "zh"
    // becomes "zh-Hans".
    if (language == QLatin1String("zh") && script.isEmpty()) {
        const bool traditional =
            region == QLatin1String("TW") || region == QLatin1String("HK") || region == QLatin1String("MO");
        script = traditional ? QStringLiteral("Hant") : QStringLiteral("Hans");
    } else if (language != QLatin1String("zh")) {
        script.clear();  // the platform names scripts only for Chinese
    }
    QString out = language;
    if (!script.isEmpty())
        out += QLatin1Char('-') + script;
    if (!region.isEmpty())
        out += QLatin1Char('-') + region;
    return out;
}

QStringList DeviceInfo::preferredLanguages()
{
    if (pins().preferredLanguages)
        return *pins().preferredLanguages;
    QStringList out;
    for (const QString& tag : QLocale::system().uiLanguages()) {
        const QString mapped = platformLanguageTag(tag);
        // Different system tags can map to one result, as "zh-CN" and "zh-Hans-CN" do. The first
        // keeps its place, so the order of preference holds.
        if (!out.contains(mapped))
            out << mapped;
    }
    if (out.isEmpty())
        out << QStringLiteral("en");
    return out;
}

QString DeviceInfo::model()
{
    if (pins().model)
        return *pins().model;
    const QString name = QSysInfo::productType();
    return name.isEmpty() ? QStringLiteral("PC") : name.left(1).toUpper() + name.mid(1);
}

QString DeviceInfo::appDisplayName()
{
    if (pins().appDisplayName)
        return *pins().appDisplayName;
    const QString display = QGuiApplication::applicationDisplayName();
    return display.isEmpty() ? QCoreApplication::applicationName() : display;
}

QString DeviceInfo::machine()
{
    if (pins().machine)
        return *pins().machine;
    struct utsname info {};
    if (uname(&info) != 0)
        return QSysInfo::currentCpuArchitecture();
    return QString::fromUtf8(info.machine);
}

QString DeviceInfo::systemVersion()
{
    if (pins().systemVersion)
        return *pins().systemVersion;
    const QString version = QSysInfo::productVersion();
    // A kernel version such as "6.1.0-13-amd64" is cut at its first dash to "6.1.0".
    return version == QLatin1String("unknown") ? QSysInfo::kernelVersion().section(QLatin1Char('-'), 0, 0)
                                               : version;
}

double DeviceInfo::systemVersionNumber()
{
    // The platform reads "9.2.1" as 9.2: digits, one decimal point, then stop.
    const QString text = systemVersion().trimmed();
    int end = 0;
    bool point = false;
    // For "9.2.1" the scan passes "9.2" and stops at the second point.
    while (end < text.size() && (text[end].isDigit() || (text[end] == QLatin1Char('.') && !point))) {
        point = point || text[end] == QLatin1Char('.');
        ++end;
    }
    // Text that does not start with a number, such as "rolling", leaves nothing to convert and
    // gives 0.
    return text.left(end).toDouble();
}

QStringList DeviceInfo::ipv4Addresses()
{
    if (pins().ipv4Addresses)
        return *pins().ipv4Addresses;
    // In the system's order: interface by interface, each one's addresses in turn.
    QStringList out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const in_addr ip = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
        char text[INET_ADDRSTRLEN] = {};
        // 127.0.0.0/8 is loopback on any interface.
        if ((ntohl(ip.s_addr) >> 24) != 127 && ::inet_ntop(AF_INET, &ip, text, sizeof text))
            out << QString::fromLatin1(text);
    }
    ::freeifaddrs(list);
    return out;
}

DeviceInfo::Idiom DeviceInfo::idiom()
{
    return pins().idiom.value_or(Idiom::Phone);
}

void DeviceInfo::setOverrides(const Overrides& overrides)
{
    // Replaces the whole set: a field left unset here loses any earlier pin.
    pins() = overrides;
}

void DeviceInfo::resetOverrides()
{
    pins() = {};
}

}  // namespace kit
