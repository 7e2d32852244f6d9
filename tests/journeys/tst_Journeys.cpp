// The README's flows, driven through the real program against the real stand-in program.
// Each class is a journey of its own (a fresh home, its own stand-in), so ctest runs them
// side by side.
#include "Journey.h"
#include "JourneySteps.h"
#include "support/TestRegistry.h"

#include <QDateTime>
#include <optional>

using namespace kt::journeys;

// A new user's first start: the guide, the log-in with the number typed, the four tabs
// and the board's sample posts; the session survives a restart.
class FirstStartJourney : public QObject {
    Q_OBJECT
private slots:
    void guideLogInAndRestart()
    {
        Journey journey;
        QVERIFY(journey.isReady());
        App& app = journey.app();
        STEP(app.start());
        STEP(passGuide(app));
        STEP(logIn(app, kDemoPhone));
        STEP(app.waitForAll({QStringLiteral("热聊"), QStringLiteral("话题"), QStringLiteral("私聊"),
                             QStringLiteral("我的"), QStringLiteral("今天的热点网速很快")}));
        STEP(app.quit());
        // Logged in already: straight to the tabs, no guide, no log-in.
        STEP(app.start());
        STEP(app.waitFor(QStringLiteral("今天的热点网速很快")));
        QVERIFY(!app.scene().shows(QStringLiteral("用户登录")));
    }

    // As on any desktop form: the number, Tab, the password (nothing typed is lost on the
    // way), and Return logs in.
    void logInWithTabAndReturn()
    {
        Journey journey;
        QVERIFY(journey.isReady());
        App& app = journey.app();
        STEP(app.start());
        STEP(passGuide(app));
        STEP(app.waitForAll({QStringLiteral("请输入手机号"), QStringLiteral("请输入密码")}));
        STEP(app.typeInto(app.scene().find(QStringLiteral("请输入手机号"))->rect.center(), kDemoPhone));
        STEP(app.key(QStringLiteral("Tab")));
        STEP(app.type(QStringLiteral("journey-pass")));
        STEP(app.key(QStringLiteral("Return")));
        STEP(app.waitForAll({QStringLiteral("登录成功")}));
        STEP(app.waitFor(QStringLiteral("我的")));
    }
};
KT_TEST(FirstStartJourney)

// The board: a post's page with its comments, a comment sent and shown.
class BoardJourney : public QObject {
    Q_OBJECT
private slots:
    void postPageWithComment()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(app.tapContaining(QStringLiteral("今天的热点网速很快")));
        STEP(app.waitForAll(
            {QStringLiteral("详情"), QStringLiteral("共25条评论"), QStringLiteral("写评论...")}));
        STEP(app.tap(QStringLiteral("写评论...")));
        STEP(app.type(QStringLiteral("旅途愉快，一路顺风")));
        STEP(app.tap(QStringLiteral("发送")));
        // The stand-in keeps it: the page, loaded again, lists it as the user's own.
        STEP(app.waitForAll({QStringLiteral("旅途愉快，一路顺风"), QStringLiteral("共26条评论")}));
        STEP(app.back());
        STEP(app.waitFor(QStringLiteral("最新")));
    }
};
KT_TEST(BoardJourney)

namespace {

// A post page's bar: the like button showing `likes`, the topmost (the post's own, above its
// comments), and the favourite button beside it on its right.
std::optional<QRect> likeButton(const Scene& s, const QString& likes)
{
    for (int button : s.ofClass(QStringLiteral("kit::Button")))
        for (int i = button; i < s.widgets.size() && s.widgets[button].reachable; ++i)
            if (i == button || s.isInside(i, button))
                for (const Text& t : s.widgets[i].texts)
                    if (t.text.trimmed() == likes)
                        return s.widgets[button].rect;
    return std::nullopt;
}

std::optional<QRect> favouriteButton(const Scene& s, const QString& likes)
{
    const auto like = likeButton(s, likes);
    std::optional<QRect> beside;
    for (int i : s.ofClass(QStringLiteral("kit::Button"))) {
        const QRect r = s.widgets[i].rect;
        if (like && s.widgets[i].reachable && qAbs(r.center().y() - like->center().y()) < 4 &&
            r.left() >= like->right() && (!beside || r.left() < beside->left()))
            beside = r;
    }
    return beside;
}

// The post's page once its likers and comments are in: the card is laid out again as
// they come, so its buttons stand where a tap finds them only then.
bool showsPostPage(App& app, const QString& likes, App::Where where = App::Where::current())
{
    return app.waitFor(
        [&likes](const Scene& s) {
            const auto like = likeButton(s, likes);
            const QList<int> likers = s.named(QStringLiteral("commentLikeView"));
            return s.shows(QStringLiteral("详情")) && s.shows(QStringLiteral("条评论")) && like &&
                   !likers.isEmpty() && like->bottom() <= s.widgets[likers.first()].rect.top();
        },
        QStringLiteral("the post's page with %1 likes").arg(likes), where);
}

}  // namespace

// A like is kept: the post's page, opened again, shows it given and the count one up, and a
// second like is refused. A favourite shows under "我的收藏" and leaves it when taken back.
class LikeJourney : public QObject {
    Q_OBJECT
private slots:
    void likeAndFavouriteKept()
    {
        Journey journey;
        App& app = journey.app();
        const QString post = QStringLiteral("今天的热点网速很快");
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(app.tapContaining(post));
        STEP(showsPostPage(app, QStringLiteral("12")));
        STEP(app.tapWhenStill([](const Scene& s) { return likeButton(s, QStringLiteral("12")); },
                              QStringLiteral("the like button")));
        // The count is what stays; the notice may come and go between two looks on a busy machine.
        STEP(showsPostPage(app, QStringLiteral("13")));
        STEP(app.back());
        STEP(app.waitFor(QStringLiteral("最新")));
        STEP(app.tapContaining(post));
        STEP(showsPostPage(app, QStringLiteral("13")));
        STEP(app.tapWhenStill([](const Scene& s) { return likeButton(s, QStringLiteral("13")); },
                              QStringLiteral("the like button")));
        STEP(app.waitFor(QStringLiteral("用户已点过赞!")));

        STEP(app.tapWhenStill([](const Scene& s) { return favouriteButton(s, QStringLiteral("13")); },
                              QStringLiteral("the favourite button")));
        STEP(app.waitFor(QStringLiteral("收藏成功")));
        STEP(app.back());
        STEP(openMineRow(app, QStringLiteral("我的收藏")));
        STEP(app.waitFor(post));
        STEP(app.tapContaining(post));
        STEP(showsPostPage(app, QStringLiteral("13")));
        STEP(app.tapWhenStill([](const Scene& s) { return favouriteButton(s, QStringLiteral("13")); },
                              QStringLiteral("the favourite button")));
        STEP(app.waitFor(QStringLiteral("取消收藏成功")));
        STEP(app.back());
        STEP(app.waitFor(QStringLiteral("我的收藏")));
        STEP(app.waitGone(post));
    }
};
KT_TEST(LikeJourney)

// The composer: two photos from the album, a text and the recommended topic with its
// template form; the board lists the post under the user's name with its photos, the
// form's answer as the form shows it, and no follow button on the user's own post.
class ComposerJourney : public QObject {
    Q_OBJECT
private slots:
    void publishWithPhotosAndTopic()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(publishPost(app, journey.photos(2), QStringLiteral("秋天的公园真美"),
                         QStringLiteral("最爱的季节")));
        int card = -1;
        QString form;
        STEP(app.waitFor(
            [&](const Scene& s) {
                const auto post = s.find(QStringLiteral("秋天的公园真美"));
                const auto name = s.find(QStringLiteral("热点用户"));
                if (!post || !name || name->rect.top() >= post->rect.top())
                    return false;
                for (int i : s.ofClass(QStringLiteral("KTMessageTableCell")))
                    if (s.widgets[i].rect.contains(post->rect.center()))
                        card = i;
                for (int i = card + 1; card >= 0 && i < s.widgets.size(); ++i)
                    if (s.isInside(i, card) && s.widgets[i].url.contains(QStringLiteral("/template/")))
                        form = s.widgets[i].url;
                return !form.isEmpty();
            },
            QStringLiteral("the new post on the board with its form's answer")));
        const Scene board = app.scene();
        for (int i = card; i < board.widgets.size(); ++i)
            if (board.isInside(i, card))
                for (const Text& t : board.widgets[i].texts)
                    QVERIFY2(t.text != QStringLiteral("＋关注"), qPrintable(board.dump()));
        const QString answer = webPageText(form);
        QVERIFY2(answer.contains(QStringLiteral("我的选择：秋天")) && !answer.contains(u'{'),
                 qPrintable(form + u'\n' + answer));
    }
};
KT_TEST(ComposerJourney)

// Topics: all of them and the followed ones; one followed on its page shows under
// "我关注的" after going back.
class TopicsJourney : public QObject {
    Q_OBJECT
private slots:
    void followATopic()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openTab(app, QStringLiteral("话题")));
        STEP(app.waitForAll({QStringLiteral("共13个话题"), QStringLiteral("周末去哪儿")}));
        STEP(app.tap(QStringLiteral("我关注的")));
        STEP(app.waitFor(QStringLiteral("共3个话题")));
        STEP(app.tap(QStringLiteral("所有话题")));
        STEP(app.tap(QStringLiteral("随手拍")));
        STEP(app.waitForAll({QStringLiteral("话题详情"), QStringLiteral("#随手拍#")}));
        STEP(app.tap(QStringLiteral("关注话题")));
        STEP(app.waitGone(QStringLiteral("关注话题")));
        STEP(app.back());
        // The follow goes out as the page closes, and the list is asked for at once: on a busy
        // machine the server may answer the list first, and the user looks again.
        const auto followed = [](const Scene& s) {
            return s.shows(QStringLiteral("共4个话题")) && s.shows(QStringLiteral("随手拍"));
        };
        STEP(app.tapUntil(
            [&] { return app.tap(QStringLiteral("所有话题")) && app.tap(QStringLiteral("我关注的")); },
            followed, QStringLiteral("the followed topic under \"我关注的\"")));
    }
};
KT_TEST(TopicsJourney)

// Registration: a new number through its code and password to "注册成功" and the profile
// form; back from the form, "完成" does not register the number a second time: it says the
// number is registered and returns to the log-in screen with the number, to log in with.
class RegistrationJourney : public QObject {
    Q_OBJECT
private slots:
    void registerOnceAndBackFromTheProfileForm()
    {
        Journey journey;
        App& app = journey.app();
        const QString number = QStringLiteral("13955550123");
        // The field of a step once the step has slid in (the screen under it shows one of
        // the same placeholder while it slides).
        const auto fill = [&app](const QString& placeholder, const QString& text) {
            if (!app.tap(placeholder))
                return false;
            const auto t = app.scene().find(placeholder);
            return app.typeInto(t ? t->rect.center() : QPoint(), text);
        };
        STEP(journey.isReady() && app.start() && passGuide(app));
        STEP(app.waitFor(QStringLiteral("请输入密码")));
        STEP(app.tap(QStringLiteral("注册")));
        STEP(app.waitFor(QStringLiteral("验证手机号")));
        STEP(fill(QStringLiteral("请输入手机号"), number));
        STEP(app.tap(QStringLiteral("下一步")));
        STEP(fill(QStringLiteral("请输入验证码"), QStringLiteral("1234")));
        STEP(app.tap(QStringLiteral("下一步")));
        STEP(fill(QStringLiteral("请输入(6-16)密码"), QStringLiteral("journey-pass")));
        STEP(app.tap(QStringLiteral("完成")));
        STEP(app.waitFor(QStringLiteral("注册成功")));
        STEP(app.waitForAll({QStringLiteral("完善信息"), QStringLiteral("     性别")}));
        STEP(app.back());
        STEP(app.waitForAll({QStringLiteral("设置密码"), QStringLiteral("完成")}));
        STEP(app.tap(QStringLiteral("完成")));
        STEP(app.waitFor([](const Scene& s) { return s.shows(QStringLiteral("手机号码已注册")); },
                         QStringLiteral("the notice that the number is registered")));
        QVERIFY2(!app.scene().shows(QStringLiteral("注册成功")), qPrintable(app.scene().dump()));
        STEP(app.waitForAll({QStringLiteral("用户登录"), number}));
        QVERIFY(!app.scene().shows(QStringLiteral("完善信息")));
    }
};
KT_TEST(RegistrationJourney)

// The shop: a package of an hour bought through the stand-in wallet, its end to the minute,
// the paid order under "我的订单".
class ShopJourney : public QObject {
    Q_OBJECT
private slots:
    void purchaseAndOrders()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openMineRow(app, QStringLiteral("上网套餐")));
        // The account the package is for is the number typed at log-in.
        STEP(app.waitForAll({QStringLiteral("我的套餐"), QStringLiteral("尚未购买上网套餐"),
                             QStringLiteral("1小时上网"), kDemoPhone}));
        STEP(app.tap(QStringLiteral("购买")));
        STEP(app.waitForAll(
            {QStringLiteral("填写订单"), QStringLiteral("支付方式"), QStringLiteral("实付:￥1")}));
        STEP(tapPaymentMethod(app, 0));
        const QDateTime paying = QDateTime::currentDateTime();
        STEP(app.tap(QStringLiteral("支付")));
        // Paid: back on the packages, with the hour's end in place of "none bought".
        QDateTime shown;
        STEP(app.waitFor(
            [&shown](const Scene& s) {
                for (const Text& t : s.texts())
                    if (const QDateTime end =
                            QDateTime::fromString(t.text, QStringLiteral("yyyy-MM-dd HH:mm"));
                        end.isValid())
                        shown = end;
                return s.shows(QStringLiteral("我的套餐")) && shown.isValid();
            },
            QStringLiteral("the package's end")));
        const QDateTime paid = QDateTime::currentDateTime();
        QVERIFY2(shown.addSecs(60) > paying.addSecs(3600) && shown <= paid.addSecs(3600),
                 qPrintable(shown.toString(Qt::ISODate)));
        STEP(app.tap(QStringLiteral("我的订单")));
        STEP(app.waitForAll({QStringLiteral("购买完成"), QStringLiteral("实付:￥1元")}));
    }
};
KT_TEST(ShopJourney)

// Settings: the image cache cleared (a second tap while the notice shows clears again),
// then log-out to the log-in screen, which a restart keeps.
class SettingsJourney : public QObject {
    Q_OBJECT
private slots:
    void clearCacheAndLogOut()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openMineRow(app, QStringLiteral("设置")));
        STEP(app.waitForAll({QStringLiteral("清空缓存"), QStringLiteral("退出登录")}));
        const QPoint row = app.scene().find(QStringLiteral("清空缓存"))->rect.center();
        STEP(app.tap(QStringLiteral("清空缓存")));
        STEP(app.waitFor(QStringLiteral("缓存已经清空完毕！")));
        // Tapped again while the notice shows: it clears again and says so a second time.
        STEP(app.tapAt(row));
        STEP(app.waitFor(
            [](const Scene& s) {
                int notices = 0;
                for (const Widget& w : s.widgets)
                    for (const Text& t : w.texts)
                        notices += t.text == QStringLiteral("缓存已经清空完毕！");
                return notices == 2;
            },
            QStringLiteral("a second notice")));
        STEP(app.waitGone(QStringLiteral("缓存已经清空完毕！")));
        // The row tells the size after clearing (beside its title, over which it is drawn).
        STEP(app.waitFor(
            [](const Scene& s) {
                for (const Widget& w : s.widgets)
                    for (const Text& t : w.texts)
                        if (t.text == QStringLiteral("0.0M"))
                            return true;
                return false;
            },
            QStringLiteral("the size after clearing")));
        STEP(app.tap(QStringLiteral("退出登录")));
        STEP(app.waitForAll({QStringLiteral("用户登录"), QStringLiteral("请输入密码")}));
        STEP(app.quit());
        STEP(app.start());
        STEP(app.waitForAll({QStringLiteral("用户登录"), QStringLiteral("请输入密码")}));
        QVERIFY(!app.scene().shows(QStringLiteral("热聊")));
    }
};
KT_TEST(SettingsJourney)

namespace {

// The colour "我的" shows in the user's picture, away from the sun and the hill the
// stand-in draws on its photos; none before the tab shows it.
std::optional<QColor> pictureColour(App& app)
{
    const Scene s = app.scene();
    const QList<int> found = s.named(QStringLiteral("iconImageView"));
    if (found.isEmpty() || !s.widgets[found.first()].reachable)
        return std::nullopt;
    const QRect r = s.widgets[found.first()].rect;
    return app.picture().pixelColor(r.left() + r.width() / 4, r.top() + r.height() / 4);
}

// The log-in screen again, its number field holding the number last signed in with: another
// number typed over it.
bool logInAs(App& app, const QString& lastNumber, const QString& number)
{
    const auto field = [](const QString& text) {
        return [text](const Scene& s) -> std::optional<QRect> {
            const auto t = s.find(text);
            return t ? std::optional<QRect>(t->rect) : std::nullopt;
        };
    };
    return app.tapWhenStill(field(lastNumber), QStringLiteral("the number field")) &&
           app.key(QStringLiteral("Ctrl+A")) && app.type(number) && app.waitFor(number) &&
           app.tapWhenStill(field(QStringLiteral("请输入密码")), QStringLiteral("the password field")) &&
           app.type(QStringLiteral("journey-pass")) && app.tap(QStringLiteral("登录")) &&
           app.waitFor(QStringLiteral("我的"));
}

// The grey of the picture shown for a user without one.
bool isNoPicture(const QColor& c)
{
    return qAbs(c.red() - 0xdc) + qAbs(c.green() - 0xdc) + qAbs(c.blue() - 0xdc) < 30;
}

}  // namespace

// Each number is an account of its own: after logging out, another number finds nothing of
// the first user's (the picture, the followed topics, the conversation with 小鱼, the people
// followed, the favourites, the package bought and the orders).
class SecondAccountJourney : public QObject {
    Q_OBJECT
private slots:
    void nothingOfTheFirst()
    {
        Journey journey;
        App& app = journey.app();
        const QString greeting = QStringLiteral("你好，小鱼");
        const QString other = QStringLiteral("13955550001");
        const auto hasPicture = [&app](bool photo) {
            return [&app, photo](const Scene&) {
                const std::optional<QColor> c = pictureColour(app);
                return c && isNoPicture(*c) != photo;
            };
        };
        STEP(journey.isReady() && startLoggedIn(app));
        // A conversation with 小鱼: her post's picture on the board (left of her name) opens
        // her posts, whose picture (above her name) opens her page.
        const auto picture = [](bool onBoard) {
            return [onBoard](const Scene& s) -> std::optional<QRect> {
                const auto name = s.find(QStringLiteral("小鱼"));
                if (!name ||
                    (onBoard ? name->rect.top() < 110 || name->rect.bottom() > 480 : name->rect.top() > 172))
                    return std::nullopt;
                return onBoard ? QRect(name->rect.left() - 30, name->rect.center().y(), 1, 1)
                               : QRect(160, name->rect.top() - 32, 1, 1);
            };
        };
        STEP(app.tapWhenStill(picture(true), QStringLiteral("小鱼's picture on the board")));
        STEP(app.waitFor([](const Scene& s) { return !s.named(QStringLiteral("releaseHeader")).isEmpty(); },
                         QStringLiteral("小鱼's posts")));
        STEP(app.tapWhenStill(picture(false), QStringLiteral("小鱼's picture on her posts")));
        STEP(app.tap(QStringLiteral("私聊")));
        STEP(sendText(app, greeting));
        for (int screen = 0; screen < 3; ++screen)
            STEP(app.back());
        STEP(openTab(app, QStringLiteral("话题")));
        STEP(app.tap(QStringLiteral("我关注的")));
        STEP(app.waitFor(QStringLiteral("共3个话题")));
        STEP(openMineRow(app, QStringLiteral("上网套餐")));
        STEP(app.waitFor(QStringLiteral("尚未购买上网套餐")));
        STEP(app.tap(QStringLiteral("购买")));
        STEP(tapPaymentMethod(app, 0));
        STEP(app.tap(QStringLiteral("支付")));
        STEP(app.waitGone(QStringLiteral("尚未购买上网套餐")));
        STEP(app.back());
        STEP(app.waitFor(hasPicture(true), QStringLiteral("the demo user's picture in \"我的\"")));
        STEP(app.tap(QStringLiteral("设置")));
        STEP(app.tap(QStringLiteral("退出登录")));
        STEP(logInAs(app, kDemoPhone, other));

        STEP(openTab(app, QStringLiteral("我的")));
        STEP(app.waitFor(hasPicture(false), QStringLiteral("no picture for the new account")));
        STEP(app.waitFor(QStringLiteral("尚未购买上网套餐")));
        QVERIFY2(!app.scene().shows(QStringLiteral("热点用户")), qPrintable(app.scene().dump()));
        // No topic followed, no conversation, and nobody followed (the demo user follows 张三).
        STEP(openTab(app, QStringLiteral("话题")));
        STEP(app.tap(QStringLiteral("我关注的")));
        STEP(app.waitFor(QStringLiteral("共0个话题")));
        STEP(openTab(app, QStringLiteral("私聊")));
        for (const QString& list : {QStringLiteral("消息"), QStringLiteral("关注")}) {
            STEP(app.tap(list));
            QVERIFY2(!app.holdsWithin(
                         [&](const Scene& s) {
                             return s.shows(greeting) || s.shows(QStringLiteral("小鱼")) ||
                                    s.shows(QStringLiteral("张三"));
                         },
                         2000),
                     qPrintable(app.scene().dump()));
        }
        STEP(openMineRow(app, QStringLiteral("我的收藏")));
        STEP(app.waitFor(QStringLiteral("收藏感兴趣的热聊!")));
        STEP(app.back());
        STEP(app.tap(QStringLiteral("上网套餐")));
        STEP(app.waitForAll({QStringLiteral("尚未购买上网套餐"), other}));
        STEP(app.tap(QStringLiteral("我的订单")));
        STEP(app.waitFor(QStringLiteral("暂无订单!")));
    }
};
KT_TEST(SecondAccountJourney)

#include "tst_Journeys.moc"
