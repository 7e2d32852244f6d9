// The bare window with text: the bare window that start-up is measured against, painting
// one short line of Chinese text in the app's typeface for each pixel size named on the
// command line. Its heap is prepared as the program's is (most of what text allocates
// is fresh memory, dear to touch here). It shows what text alone adds to a first frame
// on this machine: each size is a font engine of its own.
#include "kit/core/StartHeap.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

namespace {
class Window : public QWidget {
public:
    explicit Window(std::vector<int> sizes) : m_sizes(std::move(sizes)) {}

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        static const char* const lines[] = {"最新 最热",           "网络连接已断开", "上拉加载更多",
                                            "热聊 话题 消息 我的", "一键上网",       "请输入手机号"};
        QPainter painter(this);
        double y = 0;
        for (std::size_t i = 0; i < m_sizes.size(); ++i) {
            QFont font(QStringLiteral("Noto Sans CJK SC"));
            font.setPixelSize(m_sizes[i]);
            painter.setFont(font);
            y += m_sizes[i] + 12;
            painter.drawText(QPointF(16, y), QString::fromUtf8(lines[i % std::size(lines)]));
        }
        QTimer::singleShot(0, [] {
            std::fputs("first frame\n", stdout);
            std::fflush(nullptr);
            std::_Exit(0);
        });
    }

private:
    std::vector<int> m_sizes;
};
}  // namespace

int main(int argc, char** argv)
{
    kit::StartHeap::prepare();
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    QApplication app(argc, argv);
    Window window(std::move(sizes));
    window.resize(320, 568);
    window.setAutoFillBackground(true);
    window.show();
    return app.exec();
}
