/*
 * Draws sample screens built straight from the kit, and provides the waiting and rendering helpers
 * that page functions use. A page function builds a window, lets time and events run, and returns
 * a picture at twice the window's size. Two kinds of time are involved: the virtual clock is moved
 * by hand, while pictures and server answers arrive in real time through the Qt event loop.
 * settle() and grab() wait for pictures, but they know just the ones noted since followPictures()
 * was called, so that call has to come before the pages are drawn.
 */
#include "Pages.h"

#include "kit/core/Clock.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Font.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TabBarItem.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QTextStream>
#include <QTimer>

namespace gallery {

namespace {

QFont font(double pixels, bool bold = false)
{
    return bold ? kit::Font::boldSystemFontOfSize(pixels) : kit::Font::systemFontOfSize(pixels);
}

// Plain text in the app font: a kit label, wrapped over as many lines as it needs.
kit::Label* label(const QRectF& frame, const QString& text, const QFont& font, const QColor& color,
                  kit::TextAlignment align, QWidget* parent)
{
    auto* l = new kit::Label(frame, parent);
    l->setText(text);
    l->setFont(font);
    l->setTextColor(color);
    l->setTextAlignment(align);
    l->setNumberOfLines(0);
    return l;
}

// A screen whose view lists rows of text with separators.
class ListScreen : public kit::ViewController {
public:
    ListScreen(const QString& title, const QStringList& rows) : m_rows(rows) { setTitle(title); }
    QString className() const override { return QStringLiteral("GalleryListScreen"); }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(QColor(239, 239, 244));
        double y = 10;
        for (const QString& row : m_rows) {
            // Cells are 54 high but placed 55 apart, at 10, 65, 120 and so on, so one point of the
            // grey background shows between them as the separator.
            auto* cell = new kit::View(QRectF(0, y, 320, 54), view());
            cell->setBackgroundColor(Qt::white);
            label(QRectF(15, 0, 290, 54), row, font(15), QColor(51, 51, 51), kit::TextAlignment::Left, cell);
            y += 55;
        }
    }

private:
    QStringList m_rows;
};

// A fixed post with an author line, a body text and a share button that does nothing.
// navigationStack() pushes it over a list, so the bar is pictured with a screen beneath.
class ArticleScreen : public kit::ViewController {
public:
    ArticleScreen() { setTitle(QStringLiteral("帖子详情")); }
    QString className() const override { return QStringLiteral("GalleryArticleScreen"); }
    void viewDidLoad() override
    {
        view()->setBackgroundColor(Qt::white);
        label(QRectF(15, 15, 290, 30), QStringLiteral("小明 · 3分钟前"), font(13), QColor(136, 136, 136),
              kit::TextAlignment::Left, view());
        label(QRectF(15, 45, 290, 110),
              QStringLiteral("今天在地铁站连上了热点，网速比想象中快很多。用了一个小时的上网套餐，"
                             "看视频也不卡。大家平时都买哪种套餐？欢迎在下面留言讨论！"),
              font(16), QColor(34, 34, 34), kit::TextAlignment::Left, view());
        navigationItem()->setRightBarButtonItem(
            new kit::BarButtonItem(QStringLiteral("分享"), kit::BarButtonItem::StylePlain, this, [] {}));
    }
};

// A thousand rows of different heights, scrolled to the middle of the list.
class ThousandRowsScreen : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
public:
    ThousandRowsScreen() { setTitle(QStringLiteral("一千条消息")); }
    QString className() const override { return QStringLiteral("GalleryThousandRowsScreen"); }
    void viewDidLoad() override
    {
        m_table = new kit::TableView(view()->bounds(), kit::TableView::Plain, view());
        m_table->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        m_table->setDataSource(this);
        m_table->setDelegate(this);
        // Comes after the data source and the delegate are set, since the row count and heights
        // are asked of them.
        m_table->reloadData();
    }
    void viewWillLayoutSubviews() override
    {
        // The table does not exist until viewDidLoad() has run, so an earlier layout pass must
        // leave it alone.
        if (m_table)
            m_table->setFrame(view()->bounds());
    }
    int numberOfRowsInSection(kit::TableView*, int) override { return 1000; }
    double heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& path) override
    {
        // Heights repeat in fives: 44, 62, 80, 98 and 116, together 400. The thousand rows are
        // therefore 80000 points tall.
        return 44 + (path.row % 5) * 18;
    }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& path) override
    {
        const QString id = QStringLiteral("row");
        // Cells that have scrolled out of sight are used again, so a new one is made when none is
        // free. Both texts below are set on every call, or a reused cell would keep those of its
        // earlier row.
        kit::TableViewCell* cell = table->dequeueReusableCell(id);
        if (!cell)
            cell = new kit::TableViewCell(kit::TableViewCell::StyleSubtitle, id);
        cell->textLabel()->setText(QStringLiteral("第 %1 条消息").arg(path.row + 1));
        QStringList lines;
        for (int i = 0; i < path.row % 5; ++i)
            lines << QStringLiteral("热点网络畅通，欢迎留言");
        // The phrases become one wrapping text, as many as the height allows for: row 3 has three
        // phrases and 54 extra points. Rows divisible by five get an empty text.
        cell->detailTextLabel()->setText(lines.join(QLatin1Char(' ')));
        cell->detailTextLabel()->setNumberOfLines(0);
        return cell;
    }
    // Null until the view has loaded, so thousandRows() asks for it after showing the window.
    kit::TableView* table() const { return m_table; }

private:
    kit::TableView* m_table = nullptr;
};

kit::Image tabIcon(const QColor& color, int shape)
{
    QImage icon(QSize(50, 50), QImage::Format_ARGB32_Premultiplied);
    // 50 pixels at a ratio of 2 let the shapes below be given in a 25 by 25 point square.
    icon.setDevicePixelRatio(2);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2));
    p.setBrush(Qt::NoBrush);
    // Leaves 3 points free on all sides, so the 2 point pen is not cut off at the edge.
    const QRectF r(3, 3, 19, 19);
    switch (shape) {
        case 0:
            p.drawRoundedRect(r, 4, 4);
            break;
        case 1:
            p.drawEllipse(r);
            break;
        case 2:
            p.drawPolygon(QPolygonF{QPointF(12.5, 3), QPointF(22, 21), QPointF(3, 21)});
            break;
        default:
            p.drawEllipse(QRectF(7.5, 3, 10, 10));
            // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the
            // ellipse, placed as shoulders under the round head.
            p.drawArc(QRectF(3, 13, 19, 18), 0, 180 * 16);
    }
    p.end();
    // The scale is passed to kit::Image separately, so the pixel ratio goes back to 1 and is not
    // applied twice.
    icon.setDevicePixelRatio(1);
    return kit::Image(icon, 2);
}

// Builds four tabs, each a list screen in its own navigation controller. The position in the title
// list also picks the icon shape, so a fifth title would repeat the default shape.
kit::TabBarController* rootTabs()
{
    const QStringList titles{QStringLiteral("热聊"), QStringLiteral("话题"), QStringLiteral("私聊"),
                             QStringLiteral("我的")};
    auto* tabs = new kit::TabBarController;
    for (int i = 0; i < titles.size(); ++i) {
        auto* screen = new ListScreen(
            titles[i],
            {QStringLiteral("热点认证成功，已连接高速网络"), QStringLiteral("今日话题：你最喜欢的上网套餐"),
             QStringLiteral("附近的人发来了一条私聊消息"), QStringLiteral("我的套餐剩余 3 小时 20 分钟")});
        auto* nav = new kit::NavigationController(screen);
        kit::TabBarItem* item = nav->tabBarItem();
        item->setImage(tabIcon(QColor(146, 146, 146), i));
        item->setSelectedImage(tabIcon(QColor(91, 194, 164), i));
        // The normal state sets just the font and the selected state just the colour; the other
        // fields keep their defaults.
        kit::TabBarItem::TextAttributes normal;
        normal.font = font(12);
        item->setTitleTextAttributes(normal, kit::TabBarItem::StateNormal);
        kit::TabBarItem::TextAttributes selected;
        selected.color = QColor(91, 194, 164);
        item->setTitleTextAttributes(selected, kit::TabBarItem::StateSelected);
        tabs->addChildViewController(nav);
    }
    // Index 2 is the third tab; it exists only after the loop has added the controllers.
    tabs->viewControllers()[2]->tabBarItem()->setBadgeValue(QStringLiteral("99+"));
    return tabs;
}

// Sets the look shared by navigation bars. The pages call it before building their bars, and the
// change is announced once, after the last field is set.
void useAppBarLook()
{
    auto& a = kit::NavigationBar::appearance();
    a.barTintColor = QColor(91, 194, 164);
    a.tintColor = Qt::white;
    a.itemTitleColor = Qt::white;
    a.titleColor = Qt::white;
    a.titleFont = font(18, true);
    kit::NavigationBar::appearanceDidChange();
}

QImage snapshot(kit::Window& window, kit::VirtualClock& clock)
{
    window.makeKeyAndVisible();
    return grab(window, clock, 1);
}

QImage navigationStack(kit::VirtualClock& clock)
{
    useAppBarLook();
    kit::Window window;
    auto* nav = new kit::NavigationController(
        new ListScreen(QStringLiteral("热聊"), {QStringLiteral("第一条帖子"), QStringLiteral("第二条帖子")}));
    window.setRootViewController(nav);
    window.makeKeyAndVisible();
    // Pushed without animation, so the article is already in place when the picture is taken.
    nav->pushViewController(new ArticleScreen, false);
    return snapshot(window, clock);
}

QImage tabScreen(kit::VirtualClock& clock)
{
    useAppBarLook();
    kit::Window window;
    window.setRootViewController(rootTabs());
    return snapshot(window, clock);
}

// A dialog as the app shows it: a dimmed layer over the whole window that takes every
// touch, with the box in the middle.
QImage dialogOverTabs(kit::VirtualClock& clock)
{
    useAppBarLook();
    kit::Window window;
    window.setRootViewController(rootTabs());
    window.makeKeyAndVisible();
    auto* dim = new kit::View(window.bounds(), &window);
    // An alpha of 102 out of 255 is 40 percent black, so the tabs stay visible underneath.
    dim->setBackgroundColor(QColor(0, 0, 0, 102));
    // The box is a child of the dimming layer, and the labels are children of the box, so their
    // positions count from the box's corner.
    auto* box = new kit::View(QRectF(25, 200, 270, 150), dim);
    box->setBackgroundColor(Qt::white);
    box->setCornerRadius(8);
    label(QRectF(0, 15, 270, 25), QStringLiteral("提示"), font(17, true), Qt::black,
          kit::TextAlignment::Center, box);
    label(QRectF(20, 45, 230, 50), QStringLiteral("您的上网套餐已到期，是否立即购买新的套餐？"), font(14),
          QColor(51, 51, 51), kit::TextAlignment::Center, box);
    // Half a point is one pixel in the picture, which is drawn at twice the size.
    auto* line = new kit::View(QRectF(0, 105, 270, 0.5), box);
    line->setBackgroundColor(QColor(200, 200, 200));
    // The two button labels are 135 wide each and so share the 270 of the box evenly.
    label(QRectF(0, 106, 135, 44), QStringLiteral("取消"), font(16), QColor(0, 122, 255),
          kit::TextAlignment::Center, box);
    label(QRectF(135, 106, 135, 44), QStringLiteral("购买"), font(16, true), QColor(0, 122, 255),
          kit::TextAlignment::Center, box);
    dim->raise();
    return snapshot(window, clock);
}

QImage thousandRows(kit::VirtualClock& clock)
{
    useAppBarLook();
    kit::Window window;
    auto* screen = new ThousandRowsScreen;
    window.setRootViewController(new kit::NavigationController(screen));
    window.makeKeyAndVisible();
    // At 400 points for five rows, 30000 is exactly 75 groups, so this offset is the top of row
    // index 375, titled as message 376. It is set after the window is shown, when the table
    // exists.
    screen->table()->setContentOffset(QPointF(0, 30000));
    return snapshot(window, clock);
}

QImage chineseText(kit::VirtualClock& clock)
{
    kit::Window window;
    window.setBackgroundColor(Qt::white);
    double y = 30;
    for (int size : {12, 14, 16, 18, 24, 30}) {
        const QString text = QStringLiteral("%1号字：热点认证、上网套餐、私聊消息，Wi-Fi 123").arg(size);
        label(QRectF(10, y, 300, size * 4), text, font(size), Qt::black, kit::TextAlignment::Left, &window);
        // The step grows with the font: size 12 adds 41.6, so the size 14 line starts at 71.6.
        y += size * 2.8 + 8;
    }
    label(QRectF(10, y, 300, 60), QStringLiteral("粗体：今日热门话题"), font(20, true), QColor(91, 194, 164),
          kit::TextAlignment::Left, &window);
    return snapshot(window, clock);
}

// The views the shared loader is fetching a picture for. Pictures come from the stand-in
// servers or the caches and are decoded on worker threads, so a page's events can run
// out while some are still on their way.
QList<QPointer<QObject>>& waitingForPictures()
{
    // Entries are QPointers, so a view destroyed while its picture is loading leaves a null entry
    // and not a dangling one.
    static QList<QPointer<QObject>> waiting;
    return waiting;
}

// Longest wait for a page's pictures, in real time.
constexpr int kPictureWaitMs = 5000;

void waitForPictures()
{
    auto& waiting = waitingForPictures();
    // Runs the event loop until the list is empty, and returns at once if it already is. The
    // virtual clock does not move during this wait.
    const bool arrived = QTest::qWaitFor(
        [&waiting] {
            // Drops views that were destroyed meanwhile; otherwise their entries would hold up the
            // page until the time limit.
            waiting.removeAll(nullptr);
            return waiting.isEmpty();
        },
        kPictureWaitMs);
    // The page is drawn all the same, with placeholders where pictures are missing.
    if (!arrived)
        QTextStream(stderr) << "Pictures still loading after " << kPictureWaitMs / 1000 << " s\n";
}

}  // namespace

// Keeps the waiting list up to date from the shared loader's signal. The application object must
// exist already, as it is the context of the connection.
void followPictures()
{
    QObject::connect(&kit::ImageLoader::sharedLoader(), &kit::ImageLoader::loadingChanged, qApp,
                     [](QObject* target, bool loading) {
                         auto& waiting = waitingForPictures();
                         // Removing first keeps at most one entry for a view that starts loading
                         // again, and is all that is needed when loading has ended.
                         waiting.removeAll(target);
                         if (loading)
                             waiting.append(target);
                     });
}

// Moves the virtual clock 0.05 seconds a round and handles the events that follow, so 4 rounds
// make 0.2 seconds. Small steps let work started in one round go on in the next. Zero rounds would
// still wait for pictures.
void settle(kit::VirtualClock& clock, int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        clock.advance(0.05);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    waitForPictures();
}

// Waits the full real time given, even if the answers come sooner, and then settles for two
// rounds.
void waitForAnswers(kit::VirtualClock& clock, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The clock stands still meanwhile: the transfers' own time-outs run on it.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // A step of zero leaves virtual time where it is.
        clock.advance(0);
    }
    settle(clock, 2);
}

// Waits for answers without a condition to test: three rounds of 250 ms real time, each followed
// by 0.2 virtual seconds. An answer that leads to another request gets a later round for its
// reply.
void letAnswersIn(kit::VirtualClock& clock)
{
    for (int round = 0; round < 3; ++round) {
        QEventLoop loop;
        QTimer::singleShot(250, &loop, &QEventLoop::quit);
        loop.exec();
        settle(clock, 4);
    }
}

void waitUntil(kit::VirtualClock& clock, const std::function<bool()>& done)
{
    // Answers come over loopback: wait for them (a busy machine takes a while).
    QElapsedTimer waited;
    waited.start();
    // The condition is tested before any waiting, and ten real seconds are the limit. Running out
    // is not reported, so callers carry on with whatever has arrived.
    while (!done() && waited.elapsed() < 10000) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
        // Unlike waitForAnswers(), this moves virtual time as it waits, 0.05 seconds for each pass
        // of at least 20 ms, so up to about 25 virtual seconds in all.
        settle(clock, 1);
    }
    settle(clock);
}

// The order matters: time moves on, the events this causes are handled, the pictures they ask for
// are awaited, and then the window is drawn.
QImage grab(kit::Window& window, kit::VirtualClock& clock, double seconds)
{
    clock.advance(seconds);
    QCoreApplication::processEvents();
    waitForPictures();
    return renderWindow(window);
}

QImage renderWindow(kit::Window& window, Qt::GlobalColor background)
{
    // Twice the pixels with a ratio of 2, so drawing still uses the window's own coordinates but
    // comes out sharper.
    QImage image(window.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(background);
    // Finishes with the image before the painter below is opened on it, since an image takes one
    // painter at a time.
    window.render(&image);
    // Menus open as popups of their own, over the window: drawn where they stand.
    QPainter painter(&image);
    // Menus are placed relative to this point: with the window at (100, 100), a menu at (120, 300)
    // is drawn at (20, 200).
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->isVisible())
            menu->render(&painter, menu->mapToGlobal(QPoint(0, 0)) - origin);
    }
    return image;
}

// Returns this file's own pages directly; they do not go through a PageRegistrar. Nothing is drawn
// until a page's function is called.
QList<Page> pages()
{
    return {
        {QStringLiteral("kit-navigation-stack"), navigationStack},
        {QStringLiteral("kit-tab-screen"), tabScreen},
        {QStringLiteral("kit-dialog-over-tabs"), dialogOverTabs},
        {QStringLiteral("kit-table-1000-rows"), thousandRows},
        {QStringLiteral("kit-chinese-text"), chineseText},
    };
}

}  // namespace gallery
