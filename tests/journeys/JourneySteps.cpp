/*
 * Plays a user's errands in the app step by step, from the guide and log-in to a published post
 * and chat messages of several kinds, and reads back what a web page says or what the program
 * stored. The driving functions keep no state of their own: they look at fresh scenes from App,
 * act on what they find and wait for the sign that the action took. Their steps are chained so
 * that the first failed one ends the errand with false, reported at the caller's `where`. Order
 * matters: log-in comes before the tabs, and the send functions need a conversation already in
 * front.
 */
#include "JourneySteps.h"

#include "support/TestWaits.h"

#include <QDirIterator>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <memory>

namespace kt::journeys {

namespace {

// The guide at rest on a page: one page's picture fills the window.
bool guideAtRest(const Scene& s)
{
    // Without widgets there is no window to measure, and first() needs a list that is not empty.
    if (s.widgets.isEmpty())
        return false;
    // Rects are clipped by their parents, so a page in mid-slide is narrower than the window: in a
    // window 400 wide, a page shifted by 100 shows 300 and does not match.
    const QRect window = s.widgets.first().rect;
    // The inner loop starts right after the guide because its descendants follow it in the list.
    for (int guide : s.ofClass(QStringLiteral("KTUserGuide")))
        for (int i = guide + 1; i < s.widgets.size(); ++i)
            if (s.isInside(i, guide) && s.widgets[i].className == QLatin1String("kit::ImageView") &&
                s.widgets[i].rect == window)
                return true;
    return false;
}

}  // namespace

// Each round waits for a still page, then either leaves the loop on the page with the button or
// swipes on. It returns only once the button's text has gone, so the next step does not meet the
// guide.
bool passGuide(App& app, App::Where where)
{
    // The guide covers the window; its pages are swiped from right to left. A touch on a
    // page that is still sliding only stops it, as on the phone, and on a busy machine
    // the slide outlasts a look or two at the screen: each swipe, and the tap, waits
    // until the page has come to rest.
    const QString go = QStringLiteral("立即体验");
    // The swipe's end points are worked out from the first widget's rect, so the window must have
    // content before it is measured.
    if (!app.waitFor([](const Scene& s) { return !s.widgets.isEmpty() && s.widgets.size() > 3; },
                     QStringLiteral("the first screen"), where))
        return false;
    const QRect window = app.scene().widgets.first().rect;
    // In a window of 400 by 800 the finger goes from (320, 400) to (80, 400), three fifths of the
    // width.
    const QPoint right(window.width() * 4 / 5, window.height() / 2);
    const QPoint left(window.width() / 5, window.height() / 2);
    constexpr int kMostSwipes = 4;  // two pages to turn, and a swipe that fell short
    for (int swipe = 0;; ++swipe) {
        bool last = false;
        if (!app.waitFor(
                [&](const Scene& s) {
                    // Set from the same scene that is judged for rest, so when the wait ends
                    // `last` describes the resting page and not an earlier look.
                    last = s.shows(go);
                    return guideAtRest(s);
                },
                QStringLiteral("the guide's page to come to rest"), where))
            return false;
        if (last)
            break;
        // Checked after the look, so the result of the fourth swipe still counts: at most four
        // swipes and five looks.
        if (swipe == kMostSwipes)
            return app.fail(QStringLiteral("swiped the guide in vain for \"%1\"").arg(go), where);
        if (!app.drag(right, left, where))
            return false;
    }
    return app.tap(go, where) && app.waitGone(go, where);
}

// The password is the same for every call, so `phone` must be an account that accepts it.
bool logIn(App& app, const QString& phone, App::Where where)
{
    // Finds a field by its placeholder, which works only while the field is empty. A missing one
    // gives the point (0, 0), so both placeholders are awaited before the first lookup.
    const auto field = [&app](const QString& placeholder) {
        const auto t = app.scene().find(placeholder);
        return t ? t->rect.center() : QPoint();
    };
    if (!app.waitForAll({QStringLiteral("请输入手机号"), QStringLiteral("请输入密码")}, where))
        return false;
    // The second field is looked up only after the first has been filled, so its position is
    // current even if typing moved the layout.
    if (!app.typeInto(field(QStringLiteral("请输入手机号")), phone, where) ||
        !app.typeInto(field(QStringLiteral("请输入密码")), QStringLiteral("journey-pass"), where))
        return false;
    return app.tap(QStringLiteral("登录"), where) && app.waitFor(QStringLiteral("我的"), where);
}

// For a start that shows both the guide and the log-in screen: passGuide() fails when no guide
// comes up.
bool startLoggedIn(App& app, const QString& phone, App::Where where)
{
    return app.start(where) && passGuide(app, where) && logIn(app, phone, where);
}

bool openTab(App& app, const QString& title, App::Where where)
{
    // What each tab's screen shows once it is in front.
    static const QHash<QString, QString> shown{{QStringLiteral("热聊"), QStringLiteral("最新")},
                                               {QStringLiteral("话题"), QStringLiteral("所有话题")},
                                               {QStringLiteral("私聊"), QStringLiteral("消息")},
                                               {QStringLiteral("我的"), QStringLiteral("我的信息")}};
    // Only the titles in the table have a text to wait for, so a new tab needs its entry there.
    const QString expected = shown.value(title);
    return app.tapUntil([&] { return app.tapTab(title, where); },
                        [&expected](const Scene& s) { return s.shows(expected); },
                        QStringLiteral("the tab \"%1\"").arg(title), where);
}

bool openMineRow(App& app, const QString& row, App::Where where)
{
    // The package rows come with the tab's first appearance after the hotspot authorisation,
    // which may still be on its way after log-in: a user goes to another tab and back.
    const auto shown = [&row](const Scene& s) { return s.shows(row); };
    // Handed to tapUntil() in place of a tap: one round trip through another tab makes "我的" appear
    // anew, and the row is looked for after each trip.
    const auto reenter = [&] {
        return openTab(app, QStringLiteral("热聊"), where) && openTab(app, QStringLiteral("我的"), where);
    };
    if (!openTab(app, QStringLiteral("我的"), where))
        return false;
    // A wait of 0 ms asks without failing the test, so the round trip is made only when the row is
    // not there yet.
    if (!app.holdsWithin(shown, 0) &&
        !app.tapUntil(reenter, shown, QStringLiteral("the row \"%1\"").arg(row), where))
        return false;
    return app.tap(row, where);
}

// `index` counts from 0, from left to right, and must not be negative, as only the upper end is
// checked.
bool tapPaymentMethod(App& app, int index, App::Where where)
{
    QRect target;
    const bool found = app.waitFor(
        [&](const Scene& s) {
            const auto title = s.find(QStringLiteral("支付方式"));
            if (!title)
                return false;
            QList<QRect> methods;
            for (int i : s.ofClass(QStringLiteral("kit::Button"))) {
                const QRect r = s.widgets[i].rect;
                // The methods are told from other buttons by place: with the title's bottom at
                // 300, tops from 301 to 359 count, and a button at 360 or lower belongs to
                // something else.
                if (s.widgets[i].reachable && r.top() > title->rect.bottom() &&
                    r.top() < title->rect.bottom() + 60)
                    methods << r;
            }
            // The scene lists widgets in painting order, which need not be the order across the
            // screen.
            std::sort(methods.begin(), methods.end(),
                      [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
            // Too few buttons means that the row is not complete yet; false keeps the wait going
            // instead of reading past the list.
            if (index >= methods.size())
                return false;
            target = methods[index];
            return true;
        },
        QStringLiteral("the payment methods"), where);
    return found && app.tapAt(target.center(), where);
}

namespace {

// The tool bar's input field; its buttons stand beside it.
std::optional<QRect> inputField(const Scene& s)
{
    // The last match in painting order lies in front of the others. If it cannot be reached by a
    // tap, there is no usable tool bar, and the callers' waits go on.
    const QList<int> found = s.named(QStringLiteral("inputTextView"));
    if (found.isEmpty() || !s.widgets[found.last()].reachable)
        return std::nullopt;
    return s.widgets[found.last()].rect;
}

bool tapBesideInput(App& app, int dx, App::Where where)
{
    // 0: the field itself; less: left of it; more: right of it.
    return app.tapWhenStill(
        [dx](const Scene& s) -> std::optional<QRect> {
            const auto input = inputField(s);
            if (!input)
                return std::nullopt;
            // The offset is counted from the nearer edge. For a field from x 50 to 290, -22 gives
            // 28, 24 gives 314 and 65 gives 355. The rect of one pixel makes the middle that is
            // tapped this very point.
            const int x = dx == 0 ? input->center().x() : dx < 0 ? input->left() + dx : input->right() + dx;
            return QRect(x, input->center().y(), 1, 1);
        },
        QStringLiteral("the conversation's tool bar"), where);
}

// The "more" panel's buttons, left to right: camera, album, location.
bool tapMoreButton(App& app, int index, App::Where where)
{
    // 65 to the right of the field is the button that opens the panel.
    if (!tapBesideInput(app, 65, where))
        return false;
    QRect target;
    const bool found = app.waitFor(
        [&](const Scene& s) {
            const QList<int> panels = s.ofClass(QStringLiteral("DXChatBarMoreView"));
            if (panels.isEmpty())
                return false;
            QList<QRect> buttons;
            // Only direct children are buttons; what is nested inside a button would otherwise
            // shift the index.
            for (int i = panels.first() + 1; i < s.widgets.size(); ++i)
                if (s.widgets[i].parent == panels.first() && s.widgets[i].reachable)
                    buttons << s.widgets[i].rect;
            std::sort(buttons.begin(), buttons.end(),
                      [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
            // Waits on while the wanted button is missing or its rect ends below the window's
            // bottom edge.
            if (index >= buttons.size() || buttons[index].bottom() > s.widgets.first().rect.bottom())
                return false;
            target = buttons[index];
            return true;
        },
        QStringLiteral("the panel of more message kinds"), where);
    return found && app.tapAt(target.center(), where);
}

}  // namespace

// `topic` must be the one the composer recommends, since its text is awaited before anything is
// typed. The bar's right button serves twice: first it opens the composer, at the end it sends the
// post.
bool publishPost(App& app, const QStringList& photos, const QString& text, const QString& topic,
                 App::Where where)
{
    const auto hasFocus = [](const Scene& s) {
        return std::any_of(s.widgets.begin(), s.widgets.end(), [](const Widget& w) { return w.focus; });
    };
    // The topic's form is a web page whose answer is asked for at "发送": a user sees it
    // loaded (its own title in place of its address) before sending.
    const auto formLoaded = [](const Scene& s) {
        return std::any_of(s.widgets.begin(), s.widgets.end(), [](const Widget& w) {
            // A page without a title of its own may carry part of its address as title:
            // "form.html" for an address ending in "/form.html" is not taken as loaded.
            return !w.url.isEmpty() && !w.pageTitle.isEmpty() && !w.url.contains(w.pageTitle);
        });
    };
    return app.tapBarButton(true, where) && app.waitFor(QStringLiteral("推荐话题:#") + topic, where) &&
           app.tapUntil([&] { return app.tapNamed(QStringLiteral("wantToSay"), 0, where); }, hasFocus,
                        QStringLiteral("the composer's text to take the focus"), where) &&
           app.type(text, where) && app.waitFor(text, where) &&
           app.tapNamed(QStringLiteral("imageButton1"), 0, where) &&
           app.tap(QStringLiteral("从相册选择"), where) && app.tap(QStringLiteral("选择照片"), where) &&
           app.chooseFiles(photos, where) &&
           app.waitFor(
               [&photos](const Scene& s) {
                   // The photos fill the buttons from 1 up, and the next one appears after them:
                   // with 2 photos this waits for imageButton3. The number of photos must leave
                   // room for that further button.
                   return !s.named(QStringLiteral("imageButton%1").arg(photos.size() + 1)).isEmpty();
               },
               QStringLiteral("the photos in the composer"), where) &&
           app.tapContaining(QStringLiteral("推荐话题:"), where) &&
           app.waitFor(QStringLiteral("参与话题:#") + topic, where) &&
           app.waitFor(formLoaded, QStringLiteral("the topic's form"), where) &&
           app.tapBarButton(true, where) && app.waitGone(QStringLiteral("参与话题:#"), where);
}

QString webPageText(const QString& url)
{
    // Declared before the reply so that it is destroyed after it; the manager is the reply's
    // parent and would otherwise delete it first.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
    // The wait runs the event loop, which the reply needs to make progress. A timeout gives an
    // empty string; a request that ends in an error also counts as finished, and whatever body
    // came with it is read.
    if (!QTest::qWaitFor([&reply] { return reply->isFinished(); }, kt::test::kWaitMs))
        return {};
    // Turns the markup into the text a reader would see; scripts are not run, so only what the
    // server sent is found.
    QTextDocument page;
    page.setHtml(QString::fromUtf8(reply->readAll()));
    return page.toPlainText();
}

bool openPeerConversation(App& app, App::Where where)
{
    // tap() looks at the screen's content and not at the tab bar, so the second "私聊" is the one on
    // the contact's screen. The name alone would not prove arrival, as it stood in the list
    // before; the input field must be there too.
    return openTab(app, QStringLiteral("私聊"), where) && app.tap(QStringLiteral("关注"), where) &&
           app.waitFor(QStringLiteral("热点官方"), where) && app.tap(QStringLiteral("Z"), where) &&
           app.tap(QStringLiteral("张三"), where) && app.tap(QStringLiteral("私聊"), where) &&
           app.waitFor(
               [](const Scene& s) { return inputField(s).has_value() && s.shows(QStringLiteral("张三")); },
               QStringLiteral("the conversation with 张三"), where);
}

bool sendText(App& app, const QString& text, App::Where where)
{
    return tapBesideInput(app, 0, where) && app.type(text, where) &&
           app.key(QStringLiteral("Return"), where) && app.waitFor(text, where);
}

bool sendEmoji(App& app, App::Where where)
{
    // The face panel's first emoji, then its own "发送".
    return tapBesideInput(app, 24, where) && app.tap(QStringLiteral("😊"), where) &&
           app.tap(QStringLiteral("发送"), where) &&
           app.waitFor(
               [](const Scene& s) {
                   // In a bubble: above the tool bar.
                   const auto input = inputField(s);
                   const auto emoji = s.find(QStringLiteral("😊"));
                   // The panel shows the same emoji below the field. With the field's top at 500,
                   // one that ends at 420 is in a bubble, while one at 560 is still the panel's.
                   return input && emoji && emoji->rect.bottom() < input->top();
               },
               QStringLiteral("the emoji in a bubble"), where);
}

bool sendPhoto(App& app, const QString& path, App::Where where)
{
    int before = -1;
    const auto photos = [](const Scene& s) {
        return int(s.ofClass(QStringLiteral("EMChatImageBubbleView")).size());
    };
    // This condition holds at the first look; it is there to count the photo bubbles before
    // sending. The last wait then asks for more than that, say 3 after 2, so photos sent earlier
    // do not pass for the new one.
    return app.waitFor(
               [&](const Scene& s) {
                   before = photos(s);
                   return true;
               },
               QStringLiteral("the conversation"), where) &&
           tapMoreButton(app, 1, where) && app.tap(QStringLiteral("选择照片"), where) &&
           app.chooseFiles({path}, where) &&
           app.waitFor([&](const Scene& s) { return photos(s) > before; },
                       QStringLiteral("the photo's bubble"), where);
}

bool sendLocation(App& app, App::Where where)
{
    // The map reads "0.00000, 0.00000" until it has a position, so sending waits for that to go.
    // The address in the last wait is the sign that the message is in the conversation.
    return tapMoreButton(app, 2, where) && app.waitFor(QStringLiteral("位置"), where) &&
           app.waitFor([](const Scene& s) { return !s.shows(QStringLiteral("0.00000, 0.00000")); },
                       QStringLiteral("a position on the map"), where) &&
           app.tap(QStringLiteral("发送"), where) && app.waitFor(QStringLiteral("上海市黄浦区"), where);
}

bool sendVoice(App& app, App::Where where)
{
    // The tool bar's left button turns the field into "按住说话".
    if (!app.tapUntil([&] { return tapBesideInput(app, -22, where); },
                      [](const Scene& s) { return s.shows(QStringLiteral("按住说话")); },
                      QStringLiteral("the voice button"), where))
        return false;
    // The place is kept from before the press, and the finger is lifted at the same point: sliding
    // up would cancel the message.
    const auto button = app.scene().find(QStringLiteral("按住说话"));
    if (!button)
        return app.fail(QStringLiteral("no \"按住说话\""), where);
    if (!app.press(button->rect.center(), where) || !app.waitFor(QStringLiteral("手指上滑，取消发送"), where))
        return false;
    // The user speaks: a message shorter than a second is refused.
    QTest::qWait(1500);
    return app.release(button->rect.center(), where) &&
           app.waitGone(QStringLiteral("手指上滑，取消发送"), where) &&
           app.waitFor(
               [](const Scene& s) { return !s.ofClass(QStringLiteral("EMChatAudioBubbleView")).isEmpty(); },
               QStringLiteral("the voice message's bubble"), where);
}

// Reads every messages.sqlite below the program's data folder. Messages are ordered by time within
// one database, with `seq` deciding ties, but not across several. A database that does not open,
// or a query that fails, adds nothing and raises no error.
QList<StoredMessage> storedMessages(const App& app)
{
    QList<StoredMessage> all;
    QDirIterator files(app.dataFolder(), {QStringLiteral("messages.sqlite")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The path makes the name unique, so the databases do not replace each other's connection
        // or the default one.
        const QString connection = QStringLiteral("journey-") + path;
        {
            // The inner block ends the lives of the database handle and the query before
            // removeDatabase(), which must not be called while either still uses the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            // The program may be running on this file; reading only neither changes it nor creates
            // one.
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(
                    QStringLiteral("SELECT chatter, sender, delivery, is_read, bodies, read_acked FROM "
                                   "messages ORDER BY time_ms, seq"));
                while (q.next()) {
                    StoredMessage m;
                    m.chatter = q.value(0).toString();
                    m.sender = q.value(1).toString();
                    m.delivery = q.value(2).toInt();
                    m.read = q.value(3).toInt() != 0;
                    m.readAcknowledged = q.value(5).toInt() != 0;
                    // Only the first body of a message is looked at. An empty array or text that
                    // is not JSON ends up as an empty object, which gives type 0 and no text.
                    const QJsonObject body =
                        QJsonDocument::fromJson(q.value(4).toByteArray()).array().at(0).toObject();
                    m.type = body.value(QStringLiteral("t")).toInt();
                    m.text = body.value(QStringLiteral("text")).toString();
                    all << m;
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return all;
}

}  // namespace kt::journeys
