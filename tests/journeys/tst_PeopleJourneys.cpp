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

// From a fresh start, "我的信息" and its "编辑": the profile editor of the demo user.
bool openProfileEditor(App& app, App::Where where = App::Where::current())
{
    return startLoggedIn(app, kDemoPhone, where) && openMineRow(app, QStringLiteral("我的信息"), where) &&
           waitForPersonalPage(app, QStringLiteral("热点用户"), where) && app.tapBarButton(true, where) &&
           app.waitFor(QStringLiteral("编辑信息"), where);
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
// the personal page and on "我的", and again after a restart. The place and birthday
// editors open on what is saved.
class ProfileJourney : public QObject {
    Q_OBJECT
private slots:
    void editTheNickname()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && openProfileEditor(app));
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

    // The birthday's wheel turns to the year tapped two rows above 1990; the home town
    // opens on the saved 广东省 深圳市 (not on 北京市 and 东城区), and saved at once it stays.
    void birthdayAndHometownOpenOnTheSavedOnes()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && openProfileEditor(app));
        STEP(app.tap(QStringLiteral("生日")));
        STEP(app.waitForAll({QStringLiteral("1990年"), QStringLiteral("5月"), QStringLiteral("17日")}));
        STEP(app.tap(QStringLiteral("1988年")));
        STEP(app.tap(QStringLiteral("保存")));
        STEP(app.waitFor(QStringLiteral("修改成功")));
        STEP(app.waitForAll({QStringLiteral("编辑信息"), QStringLiteral("1988-05-17")}));

        // The place rows are below the fold: the list is pushed up once the editor has gone.
        STEP(app.waitFor([](const Scene& s) { return !s.animating; }, QStringLiteral("the editor gone")));
        STEP(app.tapUntil([&] { return app.drag(QPoint(160, 500), QPoint(160, 250)); },
                          [](const Scene& s) { return s.shows(QStringLiteral("家乡")); },
                          QStringLiteral("the list pushed up to 家乡")));
        STEP(app.tap(QStringLiteral("家乡")));
        // Whole names: the rows of the editor under it hold them in longer texts.
        STEP(app.waitFor(
            [](const Scene& s) {
                return !s.animating && s.findToTap(QStringLiteral("广东省")) && s.findToTap(QStringLiteral("深圳市"));
            },
            QStringLiteral("the lists on 广东省 and 深圳市")));
        QVERIFY2(!app.scene().findToTap(QStringLiteral("东城区")), qPrintable(app.scene().dump()));
        STEP(app.tap(QStringLiteral("保存")));
        STEP(app.waitFor(QStringLiteral("修改成功")));
        STEP(app.waitForAll({QStringLiteral("编辑信息"), QStringLiteral("广东省   深圳市")}));
    }
};
KT_TEST(ProfileJourney)

#include "tst_PeopleJourneys.moc"
