// The board's posts and people as a new user meets them, through the real program and the
// real stand-in program: a post opened while the servers are down, a follow, a post in a
// topic, people's pages and the pinned notice's link.
#include "Journey.h"
#include "JourneySteps.h"
#include "support/TestRegistry.h"

#include <QHash>
#include <QTest>
#include <algorithm>

using namespace kt::journeys;

namespace {

const QString kFirstPost = QStringLiteral("今天的热点网速很快");
const QString kNetworkDown = QStringLiteral("网络不太顺畅哦~");

// The text `text` with a tappable `partner` on its line (its row or card's header).
std::optional<QRect> besideOnItsLine(const Scene& s, const QString& text, const QString& partner)
{
    const auto anchor = s.find(text);
    if (!anchor)
        return std::nullopt;
    for (const Text& t : s.texts())
        if (t.text.trimmed() == partner && qAbs(t.rect.center().y() - anchor->rect.center().y()) < 12)
            return t.rect;
    return std::nullopt;
}

// Whether a card of the board or a post's page shows `topicLine` together with `text`.
bool cardShows(const Scene& s, const QString& text, const QString& topicLine)
{
    const auto post = s.find(text);
    if (!post)
        return false;
    for (int card : s.ofClass(QStringLiteral("KTMessageTableCell"))) {
        if (!s.widgets[card].rect.contains(post->rect.center()))
            continue;
        for (int i = card + 1; i < s.widgets.size(); ++i)
            if (s.isInside(i, card))
                for (const Text& t : s.widgets[i].texts)
                    if (t.text.contains(topicLine))
                        return true;
    }
    return false;
}

// The lines of the posts' texts a person's page ("个人动态") shows, top to bottom.
QStringList pageTexts(const Scene& s)
{
    QList<Text> lines;
    for (int cell : s.ofClass(QStringLiteral("KTUserReleaseTableCell")))
        for (int i = cell + 1; i < s.widgets.size(); ++i)
            if (s.isInside(i, cell))
                for (const Text& t : s.widgets[i].texts)
                    if (t.text.size() > 8 && !t.text.startsWith(QStringLiteral("來自")))
                        lines << t;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Text& a, const Text& b) { return a.rect.top() < b.rect.top(); });
    QStringList texts;
    for (const Text& t : lines)
        texts << t.text;
    return texts;
}

}  // namespace

// With the servers down, a post's page says so while and after it asks, and fills in once
// they are back and the user pulls.
class OfflinePostJourney : public QObject {
    Q_OBJECT
private slots:
    void postPageSaysTheNetworkIsDown()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(app.waitFor(kFirstPost));
        journey.standin().stop();
        STEP(app.tapContaining(kFirstPost));
        STEP(app.waitFor(QStringLiteral("详情")));
        // Still said once the toast has gone.
        STEP(app.waitFor(
            [](const Scene& s) {
                return s.shows(kNetworkDown) && s.ofClass(QStringLiteral("kit::Toast")).isEmpty();
            },
            QStringLiteral("the page saying the network is down after its toast")));
        QVERIFY2(!app.scene().shows(QStringLiteral("共25条评论")), qPrintable(app.scene().dump()));

        QVERIFY2(journey.standin().startAgain(), qPrintable(journey.standin().log()));
        STEP(app.drag(QPoint(160, 150), QPoint(160, 400)));
        STEP(app.waitForAll({kFirstPost, QStringLiteral("共25条评论")}));
        QVERIFY2(!app.scene().shows(kNetworkDown), qPrintable(app.scene().dump()));
    }
};
KT_TEST(OfflinePostJourney)

// A person followed from the board is in the chat tab's following list; unfollowed on their
// page, they leave it.
class FollowJourney : public QObject {
    Q_OBJECT
private slots:
    void followedShowsInTheFollowingList()
    {
        Journey journey;
        App& app = journey.app();
        const QString person = QStringLiteral("小鱼");
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(app.tapWhenStill(
            [&](const Scene& s) { return besideOnItsLine(s, person, QStringLiteral("＋关注")); },
            QStringLiteral("小鱼's follow button")));
        STEP(app.waitFor(QStringLiteral("关注成功")));
        STEP(openTab(app, QStringLiteral("私聊")));
        STEP(app.tap(QStringLiteral("关注")));
        STEP(app.waitFor(QStringLiteral("热点官方")));
        STEP(app.tap(QStringLiteral("X")));
        STEP(app.tap(person));
        STEP(app.waitFor(QStringLiteral("更多")));
        STEP(app.tap(QStringLiteral("更多")));
        STEP(app.tap(QStringLiteral("取消关注")));
        STEP(app.waitGone(QStringLiteral("取消关注")));
        STEP(app.back());
        STEP(app.waitFor([](const Scene& s) { return !s.named(QStringLiteral("letterView")).isEmpty(); },
                         QStringLiteral("the following list")));
        // The list is asked for again as it shows; a user pulls where it has not come yet.
        if (!app.holdsWithin([&](const Scene& s) { return !s.shows(person); }, 3000))
            STEP(app.drag(QPoint(160, 200), QPoint(160, 450)));
        STEP(app.waitGone(person));
    }
};
KT_TEST(FollowJourney)

// A post published in a topic shows its topic line on the board and on its page, as the
// sample topic posts do: with the topic chosen under "更多话题" in the board's composer, or
// written on the topic's own page, which then lists it.
class TopicPostJourney : public QObject {
    Q_OBJECT
private slots:
    void publishedInATopicShowsItsTopic()
    {
        Journey journey;
        App& app = journey.app();
        const QString text = QStringLiteral("周末去郊外骑车");
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(app.tapBarButton(true));
        STEP(app.tap(QStringLiteral("更多话题")));
        STEP(app.waitFor(QStringLiteral("选择话题")));
        STEP(app.tap(QStringLiteral("周末去哪儿")));
        STEP(writeInTopic(app, text));
        STEP(app.waitFor([&](const Scene& s) { return cardShows(s, text, kTopicLine); },
                         QStringLiteral("the new post on the board with its topic")));
        STEP(showsItsTopic(app, text));
    }

    void writtenOnTheTopicsPage()
    {
        Journey journey;
        App& app = journey.app();
        const QString text = QStringLiteral("周日去植物园看花");
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openTab(app, QStringLiteral("话题")));
        STEP(app.tap(QStringLiteral("周末去哪儿")));
        STEP(app.waitForAll({QStringLiteral("话题详情"), QStringLiteral("#周末去哪儿#")}));
        STEP(app.tapBarButton(true));
        STEP(writeInTopic(app, text));
        // Back on the topic's page, which lists it.
        STEP(app.waitFor(
            [&](const Scene& s) {
                const auto post = s.find(text);
                const QList<int> cells = s.ofClass(QStringLiteral("KTTopicDetailCell"));
                return post && s.shows(QStringLiteral("话题详情")) &&
                       std::any_of(cells.begin(), cells.end(), [&](int cell) {
                           return s.widgets[cell].rect.contains(post->rect.center());
                       });
            },
            QStringLiteral("the new post on the topic's page")));
        STEP(app.back());
        STEP(openTab(app, QStringLiteral("热聊")));
        // The board shows it after a pull.
        STEP(app.drag(QPoint(160, 150), QPoint(160, 400)));
        STEP(app.waitFor([&](const Scene& s) { return cardShows(s, text, kTopicLine); },
                         QStringLiteral("the new post on the board with its topic")));
        STEP(showsItsTopic(app, text));
    }

private:
    const QString kTopicLine = QStringLiteral("來自 ＃周末去哪儿");

    // In the composer opened with the topic: the text typed and sent.
    bool writeInTopic(App& app, const QString& text, App::Where where = App::Where::current())
    {
        const auto hasFocus = [](const Scene& s) {
            return std::any_of(s.widgets.begin(), s.widgets.end(), [](const Widget& w) { return w.focus; });
        };
        return app.waitFor(QStringLiteral("参与话题:#周末去哪儿"), where) &&
               app.tapUntil([&] { return app.tapNamed(QStringLiteral("wantToSay"), 0, where); }, hasFocus,
                            QStringLiteral("the composer's text to take the focus"), where) &&
               app.type(text, where) && app.waitFor(text, where) && app.tapBarButton(true, where) &&
               app.waitGone(QStringLiteral("参与话题:#"), where);
    }

    // The post's page, opened from the board, with its topic line.
    bool showsItsTopic(App& app, const QString& text, App::Where where = App::Where::current())
    {
        const auto page = [&](const Scene& s) {
            return s.shows(QStringLiteral("详情")) && cardShows(s, text, kTopicLine);
        };
        return app.tap(text, where) &&
               app.waitFor(page, QStringLiteral("the new post's page with its topic"), where);
    }
};
KT_TEST(TopicPostJourney)

// Two people's pages, opened from their posts' pictures on the board, list posts of their
// own (their board posts among them).
class PeoplePagesJourney : public QObject {
    Q_OBJECT
private slots:
    void eachPersonsOwnPosts()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(app.waitFor(kFirstPost));
        QHash<QString, QStringList> shown;
        for (const QString& person : {QStringLiteral("小鱼"), QStringLiteral("官方小助手")}) {
            // The card's picture stands left of the name.
            const auto picture = [&](const Scene& s) -> std::optional<QRect> {
                const auto name = s.find(person);
                if (!name || name->rect.top() < 110 || name->rect.bottom() > 480)
                    return std::nullopt;
                return QRect(name->rect.left() - 30, name->rect.center().y(), 1, 1);
            };
            STEP(app.tapWhenStill(picture, person + QStringLiteral("'s picture")));
            STEP(app.waitFor([&](const Scene& s) { return s.shows(person) && !pageTexts(s).isEmpty(); },
                             person + QStringLiteral("'s page with their posts")));
            shown.insert(person, pageTexts(app.scene()));
            STEP(app.back());
            STEP(app.waitFor(QStringLiteral("最新")));
        }
        const QStringList first = shown.value(QStringLiteral("小鱼"));
        const QStringList second = shown.value(QStringLiteral("官方小助手"));
        QVERIFY2(first.first().startsWith(kFirstPost), qPrintable(first.join(u'\n')));
        for (const QString& text : first)
            QVERIFY2(!second.contains(text),
                     qPrintable(first.join(u'\n') + QStringLiteral("\n--\n") + second.join(u'\n')));
    }
};
KT_TEST(PeoplePagesJourney)

// With Internet time bought, the pinned notice's "网络链接" opens the community rules.
class NoticeLinkJourney : public QObject {
    Q_OBJECT
private slots:
    void pinnedNoticesLinkOpensItsPage()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openMineRow(app, QStringLiteral("上网套餐")));
        STEP(app.waitFor(QStringLiteral("尚未购买上网套餐")));
        STEP(app.tap(QStringLiteral("购买")));
        STEP(tapPaymentMethod(app, 0));
        STEP(app.tap(QStringLiteral("支付")));
        STEP(app.waitFor(
            [](const Scene& s) {
                return s.shows(QStringLiteral("我的套餐")) && !s.shows(QStringLiteral("尚未购买上网套餐"));
            },
            QStringLiteral("the package's expiry")));
        STEP(app.back());
        STEP(openTab(app, QStringLiteral("热聊")));
        STEP(app.tap(QStringLiteral("网络链接")));
        STEP(app.waitFor(
            [](const Scene& s) {
                return std::any_of(s.widgets.begin(), s.widgets.end(), [](const Widget& w) {
                    return w.url.endsWith(QStringLiteral("/notice/rules.html")) &&
                           w.pageTitle == QStringLiteral("热聊社区公约");
                });
            },
            QStringLiteral("the community rules' page")));
    }
};
KT_TEST(NoticeLinkJourney)

#include "tst_PostJourneys.moc"
