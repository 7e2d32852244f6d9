// Lists that keep what the user did, and Qt's own dialogs in the app's language, driven
// through the real program against the stand-in program.
#include "Journey.h"
#include "JourneySteps.h"
#include "support/TestRegistry.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <algorithm>

using namespace kt::journeys;

namespace {

// The personal page's "更多" sheet, opened: it offers `offered`.
bool openMoreSheet(App& app, const QString& offered, App::Where where = App::Where::current())
{
    return app.waitFor(QStringLiteral("更多"), where) &&
           app.tapUntil(
               [&] { return app.tapBarButton(true, where); },
               [&offered](const Scene& s) { return s.shows(offered) && s.shows(QStringLiteral("举报")); },
               QStringLiteral("the sheet offering \"%1\"").arg(offered), where);
}

// Settings → 黑名单, once it lists `names`.
bool openBlockList(App& app, const QStringList& names, App::Where where = App::Where::current())
{
    return openMineRow(app, QStringLiteral("设置"), where) && app.tap(QStringLiteral("黑名单"), where) &&
           app.waitForAll(names, where);
}

}  // namespace

// 阿明, blocked from his page, is listed in settings → 黑名单 beside the sample people, also
// when the list is opened again; unblocked there, he is gone from it and his page offers
// "拉黑" again.
class BlockListJourney : public QObject {
    Q_OBJECT
private slots:
    void blockThenUnblockInTheList()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openTab(app, QStringLiteral("私聊")) && app.tap(QStringLiteral("关注")) &&
             app.tap(QStringLiteral("阿明")));
        STEP(openMoreSheet(app, QStringLiteral("拉黑")));
        STEP(app.tap(QStringLiteral("拉黑")));
        STEP(app.waitFor(QStringLiteral("是否拉黑？")));
        STEP(app.tap(QStringLiteral("拉黑")));
        STEP(app.waitGone(QStringLiteral("是否拉黑？")));
        STEP(openMoreSheet(app, QStringLiteral("取消拉黑")));
        STEP(app.tap(QStringLiteral("取消")));
        STEP(app.waitGone(QStringLiteral("取消拉黑")));
        STEP(app.back());
        STEP(app.waitFor(QStringLiteral("热点官方")));

        STEP(
            openBlockList(app, {QStringLiteral("阿明"), QStringLiteral("路人甲"), QStringLiteral("广告号")}));
        // Opened again from the settings.
        STEP(app.back());
        STEP(app.tap(QStringLiteral("黑名单")));
        STEP(app.waitForAll({QStringLiteral("阿明"), QStringLiteral("路人甲")}));
        // Unblocked in the list's edit mode: ticked, then "完成".
        STEP(app.tapBarButton(true));
        STEP(app.waitFor(QStringLiteral("完成")));
        STEP(app.tap(QStringLiteral("阿明")));
        STEP(app.tapBarButton(true));
        STEP(app.waitFor(QStringLiteral("取消拉黑成功")));
        STEP(app.waitGone(QStringLiteral("阿明")));
        STEP(app.back());
        STEP(app.tap(QStringLiteral("黑名单")));
        STEP(app.waitForAll({QStringLiteral("路人甲"), QStringLiteral("吵架的人")}));
        QVERIFY2(!app.scene().shows(QStringLiteral("阿明")), qPrintable(app.scene().dump()));
        STEP(app.back());
        STEP(app.waitFor(QStringLiteral("意见反馈")));
        STEP(app.back());

        STEP(openTab(app, QStringLiteral("私聊")) && app.tap(QStringLiteral("关注")) &&
             app.tap(QStringLiteral("阿明")));
        STEP(openMoreSheet(app, QStringLiteral("拉黑")));
        QVERIFY2(!app.scene().shows(QStringLiteral("取消拉黑")), qPrintable(app.scene().dump()));
    }
};
KT_TEST(BlockListJourney)

// The album's "选择照片" opens Qt's file dialog, which speaks the app's language.
class FileDialogJourney : public QObject {
    Q_OBJECT
private slots:
    void speaksChinese()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        // A photo in the pictures folder, where the dialog opens: its type and its date
        // are Qt's own texts too.
        const QString pictures = app.home() + QStringLiteral("/home/Pictures");
        QVERIFY(QDir().mkpath(pictures));
        QVERIFY(QFile::copy(journey.photos(1).first(), pictures + QStringLiteral("/photo.jpg")));
        STEP(openTab(app, QStringLiteral("热聊")) && app.tapBarButton(true));
        STEP(app.tapNamed(QStringLiteral("imageButton1")));
        STEP(app.tap(QStringLiteral("从相册选择")) && app.tap(QStringLiteral("选择照片")));
        STEP(app.waitFor(
            [](const Scene& s) {
                return s.windowClass == QLatin1String("QFileDialog") && s.shows(QStringLiteral("取消")) &&
                       s.shows(QStringLiteral("photo.jpg"));
            },
            QStringLiteral("the file dialog in Chinese, with the photo")));
        const Scene dialog = app.scene();
        for (const char* english : {"Look in:", "File name:", "Cancel", "Open", "image", "Date Modified"})
            QVERIFY2(!dialog.shows(QLatin1String(english)), qPrintable(dialog.dump()));
        // The columns are narrow and cut their texts in the middle: the type's end and the
        // date's start show.
        QVERIFY2(dialog.shows(QStringLiteral("图像")), qPrintable(dialog.dump()));
        const QString year = QDate::currentDate().toString(QStringLiteral("yyyy/"));
        const QStringList lines = dialog.lines();
        QVERIFY2(
            std::any_of(lines.begin(), lines.end(), [&year](const QString& t) { return t.startsWith(year); }),
            qPrintable(dialog.dump()));
        STEP(app.key(QStringLiteral("Escape")));
    }
};
KT_TEST(FileDialogJourney)

#include "tst_ListJourneys.moc"
