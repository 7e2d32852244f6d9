// The people lists and the personal pages, driven through the real program against the
// stand-in program's one directory of people.
#include "Journey.h"
#include "JourneySteps.h"
#include "support/TestRegistry.h"

using namespace kt::journeys;

namespace {

// A personal page in front: its name line ("<nickname> <sign of the zodiac>") starts with
// `name`.
bool waitForPersonalPage(App& app, const QString& name, App::Where where = App::Where::current())
{
    return app.waitFor(
        [&name](const Scene& s) {
            for (int i : s.named(QStringLiteral("nameLabel")))
                for (const Text& t : s.widgets[i].texts)
                    if (t.reachable && t.text.section(u' ', 0, 0) == name)
                        return true;
            return false;
        },
        QStringLiteral("%1's personal page").arg(name), where);
}

// One of the chat tab's people lists ("关注" or "附近"), once it shows `rows`, and the
// row of `name` opened to that person's page.
bool openFromPeopleList(App& app, const QString& list, const QStringList& rows, const QString& name,
                        App::Where where = App::Where::current())
{
    return openTab(app, QStringLiteral("私聊"), where) && app.tap(list, where) &&
           app.waitForAll(rows, where) && app.tap(name, where) && waitForPersonalPage(app, name, where);
}

bool showsFollowButton(const Scene& s)
{
    return !s.named(QStringLiteral("followButton")).isEmpty();
}

}  // namespace

// The chat tab's "关注": the official accounts, then the demo data's people by their names
// and signatures; a row opens that person's page under the same name, which tells the
// relation the list tells (阿明 and the user follow each other: no "关注" there).
class FollowingListJourney : public QObject {
    Q_OBJECT
private slots:
    void rowOpensThePersonsPage()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openFromPeopleList(
            app, QStringLiteral("关注"),
            {QStringLiteral("热点官方"), QStringLiteral("阿明"), QStringLiteral("咖啡续命")},
            QStringLiteral("阿明")));
        STEP(app.waitFor(QStringLiteral("私聊")));
        QVERIFY2(!showsFollowButton(app.scene()), qPrintable(app.scene().dump()));
    }
};
KT_TEST(FollowingListJourney)

// "附近": the people around the stand-in's track with their distance and last time; a row
// opens that person's page under the same name, where they are as far and as lately seen as
// the list says, with "关注" for someone not followed.
class NearbyJourney : public QObject {
    Q_OBJECT
private slots:
    void rowOpensThePersonsPage()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openFromPeopleList(
            app, QStringLiteral("附近"),
            {QStringLiteral("附近的人"), QStringLiteral("林小夕"), QStringLiteral("120m|1分钟前"),
             QStringLiteral("周杰"), QStringLiteral("0.35km|45分钟前")},
            QStringLiteral("周杰")));
        STEP(app.waitForAll({QStringLiteral("0.35km"), QStringLiteral("45分钟前")}));
        STEP(app.waitFor(showsFollowButton, QStringLiteral("the page's \"关注\"")));
    }
};
KT_TEST(NearbyJourney)

// "我的信息": the own personal page; its "编辑" opens the profile editor, where the
// nickname is changed on its own screen and saved. The new name shows in the editor, on
// the personal page and on "我的", and again after a restart.
class ProfileJourney : public QObject {
    Q_OBJECT
private slots:
    void editTheNickname()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openMineRow(app, QStringLiteral("我的信息")));
        STEP(waitForPersonalPage(app, QStringLiteral("热点用户")));
        STEP(app.tapBarButton(true));
        STEP(app.waitFor(QStringLiteral("编辑信息")));
        STEP(app.tap(QStringLiteral("昵称")));
        STEP(app.waitFor(QStringLiteral("仅支持中文、英文和数字")));
        const auto field = app.scene().find(QStringLiteral("热点用户"));
        QVERIFY2(field, qPrintable(app.scene().dump()));
        STEP(app.typeInto(field->rect.center(), QString()));
        STEP(app.key(QStringLiteral("Ctrl+A")));
        STEP(app.type(QStringLiteral("秋风")));
        STEP(app.tap(QStringLiteral("保存")));
        STEP(app.waitFor(QStringLiteral("修改成功")));
        // Saved: back in the editor, its row shows the new name.
        STEP(app.waitGone(QStringLiteral("仅支持中文、英文和数字")));
        STEP(app.waitForAll({QStringLiteral("编辑信息"), QStringLiteral("秋风")}));
        STEP(app.back());
        STEP(waitForPersonalPage(app, QStringLiteral("秋风")));
        STEP(app.back());
        STEP(app.waitForAll({QStringLiteral("我的信息"), QStringLiteral("秋风")}));
        QVERIFY(!app.scene().shows(QStringLiteral("热点用户")));

        STEP(app.quit());
        STEP(app.start());
        STEP(openMineRow(app, QStringLiteral("我的信息")));
        STEP(waitForPersonalPage(app, QStringLiteral("秋风")));
    }
};
KT_TEST(ProfileJourney)

#include "tst_PeopleJourneys.moc"
