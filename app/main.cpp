#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("KTHotspot");
    QApplication::setOrganizationName("KTHotspot");
    QWidget window;
    window.resize(320, 568);
    window.setWindowTitle(QStringLiteral("热点"));
    window.show();
    return app.exec();
}
