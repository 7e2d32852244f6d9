// The bare Qt Widgets window that start-up is measured against: a phone-sized window,
// ended on the turn after its first paint, as the app is under KT_QUIT_AFTER_FIRST_FRAME.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        QTimer::singleShot(0, [] {
            std::fflush(nullptr);
            std::_Exit(0);
        });
    }
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.resize(320, 568);
    window.setAutoFillBackground(true);
    window.show();
    return app.exec();
}
