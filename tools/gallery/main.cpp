// Renders screens to PNG files so that a reader can see what the app shows without a
// display: gallery [folder] (default out/screens). Each page builds its screen in a
// phone-sized window, lets it settle and saves one picture.
#include "Pages.h"

#include "Common/KTBuiltInSettings.h"
#include "kit/core/Clock.h"
#include "kit/ui/Font.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The modules the kit loads on first use lie beside the program, not the gallery.
    if (qEnvironmentVariableIsEmpty("KT_MODULE_PATH"))
        qputenv("KT_MODULE_PATH", KT_MODULE_FOLDER);
    QApplication app(argc, argv);
    QApplication::setApplicationName("KTHotspotGallery");
    // As the app: text with no font of its own is in the system font.
    kit::Font::useSystemFamilyByDefault();
    KTInstallBuiltInSettings();
    gallery::followPictures();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("out/screens");
    if (!QDir().mkpath(folder)) {
        QTextStream(stderr) << "Cannot create " << folder << "\n";
        return 1;
    }
    // Time stands still while pages are built, so every picture shows a settled screen.
    kit::VirtualClock clock;
    int failures = 0;
    // A second argument renders only the pages whose names start with it.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const gallery::Page& page : gallery::pages() + gallery::registeredPages()) {
        if (!page.name.startsWith(only))
            continue;
        const QString path = QDir(folder).filePath(page.name + QStringLiteral(".png"));
        const QImage image = page.render(clock);
        if (image.isNull() || !image.save(path)) {
            QTextStream(stderr) << "Failed: " << path << "\n";
            ++failures;
        } else {
            QTextStream(stdout) << path << "\n";
        }
    }
    return failures == 0 ? 0 : 1;
}
