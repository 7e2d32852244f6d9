// The bare Qt Widgets window that start-up is measured against: a phone-sized window
// that says so on its standard output on the turn after its first paint and ends, as the
// app does under KT_QUIT_AFTER_FIRST_FRAME.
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
            std::fputs("first frame\n", stdout);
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
