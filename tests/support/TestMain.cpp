// Shared main for every test executable: an offscreen application in a private home,
// then the registered test classes (all of them, or the one named by -kt-class).
#include "Common/KTBuiltInSettings.h"
#include "support/TestRegistry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <cstring>

#ifdef KT_TEST_WEBENGINE
#include "kit/web/WebEngineSetup.h"
#endif

namespace kt::test {
std::vector<Registration>& registry()
{
    static std::vector<Registration> all;
    return all;
}
}  // namespace kt::test

int main(int argc, char** argv)
{
    // Nothing a test does may touch the real home folder of whoever runs it.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    const char* only = nullptr;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-kt-class") == 0 && i + 1 < argc)
            only = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    int restc = int(rest.size());
#ifdef KT_TEST_WEBENGINE
    // The engine shares GL contexts, which is settled before the application object exists.
    kit::prepareWebEngine();
#endif
    QApplication app(restc, rest.data());
    QApplication::setApplicationName("KTHotspotTests");
    QApplication::setOrganizationName("KTHotspot");
    KTInstallBuiltInSettings();

    int failures = 0;
    int ran = 0;
    for (const auto& reg : kt::test::registry()) {
        if (only && std::strcmp(only, reg.name) != 0)
            continue;
        auto obj = reg.make();
        failures += QTest::qExec(obj.get(), restc, rest.data());
        ++ran;
    }
    if (only && ran == 0) {
        std::fprintf(stderr, "no test class named %s\n", only);
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
