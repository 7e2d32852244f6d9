/*
 * Checks the settings screen: its rows, the cache size it shows and clears, the password page, the
 * screens opened by class name and the log-out. `open` pushes the screen onto a plain root
 * controller, `cell` asks it for a row and `tap` selects one and lets half a second pass on the
 * test clock. Cache tests write a file into the image loader's own cache directory before `open`,
 * so the screen measures real bytes. The log-out test builds a whole tab bar instead, since
 * logging out changes the tabs as well as the screen.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTNavigationController.h"
#include "Common/KTNetworkFailer.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "UserCenter/KTSettingViewController.h"
#include "UserCenter/KTUserCenter.h"
#include "UserCentreEnvironment.h"
#include "kit/core/Files.h"
#include "kit/core/Settings.h"
#include "kit/core/UserDefaults.h"
#include "kit/image/ImageCache.h"
#include "kit/image/ImageLoader.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenFactory.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableViewCell.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

using namespace kt::test;

class TestKTSettingViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    // Turns null when the navigation stack lets the screen go, which `clearingGoesOnAfterLeaving`
    // uses to prove that the screen is gone.
    QPointer<KTSettingViewController> screen;

    // The loader is shared, so this is the cache the screen measures and clears, not a copy made
    // for the test.
    kit::ImageCache& cache() { return kit::ImageLoader::sharedLoader().cache(); }
    // Puts one file of exactly `bytes` bytes in the cache. The directory is made first because
    // QFile does not create missing directories, and the file is closed on return, so its full
    // size is on disk before anyone measures it.
    void fillCache(qint64 bytes)
    {
        QDir().mkpath(cache().directory());
        QFile file(cache().directory() + "/0123456789abcdef");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    void open()
    {
        env->showInNavigation(new kit::ViewController);
        screen = new KTSettingViewController;
        env->push(screen);
    }
    // Asks the screen's data source directly instead of looking for a visible cell, so a later
    // call shows the state at that moment.
    kit::TableViewCell* cell(int section, int row)
    {
        return screen->cellForRowAtIndexPath(screen->settingTableView(), {section, row});
    }
    // The half second counts towards timed work: whatever the tap started is already 0.5 seconds
    // old when this returns.
    void tap(int section, int row)
    {
        screen->didSelectRowAtIndexPath(screen->settingTableView(), {section, row});
        env->advance(0.5);
    }

private slots:
    void init() { env = std::make_unique<UserCentreEnvironment>(); }
    void cleanup() { env.reset(); }

    void rowsAndTitle()
    {
        open();
        QCOMPARE(screen->title(), QString("设置"));
        QStringList titles;
        // The titles of all three sections run into one list, in the order 1, 1 and 3 rows.
        for (int section = 0; section < 3; ++section)
            for (int row = 0; row < screen->numberOfRowsInSection(screen->settingTableView(), section); ++row)
                titles << cell(section, row)->textLabel()->text();
        QCOMPARE(titles, (QStringList{"修改密码", "黑名单", "清空缓存", "意见反馈", "关于我们"}));
        QCOMPARE(cell(2, 0)->accessoryType(), kit::TableViewCell::AccessoryNone);
        QCOMPARE(cell(2, 1)->accessoryType(), kit::TableViewCell::AccessoryDisclosureIndicator);
        QCOMPARE(screen->logoutButton()->titleForState(kit::ControlStateNormal), QString("退出登录"));
    }

    void cacheSizeText_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << qint64(0) << "0.0M";
        // The size is shown in units of 1048576 bytes with one decimal: 41943 bytes come to about
        // 0.04 and show as 0.0M, and 12939427 bytes show as 12.3M.
        QTest::newRow("0.04 MiB") << qint64(0.04 * 1048576) << "0.0M";
        QTest::newRow("12.34 MiB") << qint64(12.34 * 1048576) << "12.3M";
        QTest::newRow("one MiB") << qint64(1048576) << "1.0M";
    }
    void cacheSizeText()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // For the empty case no file is written at all, so the screen also has to cope with a
        // cache that was never filled.
        if (bytes)
            fillCache(bytes);
        open();
        QCOMPARE(cell(2, 0)->detailTextLabel()->text(), text);
        QCOMPARE(cell(2, 0)->detailTextLabel()->textColor(), QColor(91, 194, 164));
    }

    void clearingOnTheClock()
    {
        fillCache(2 * 1048576);
        // This setting, the file in the documents directory and the access token are not part of
        // the image cache. They are looked up again at the end to show that clearing leaves them
        // alone.
        kit::UserDefaults::standard().set("1", "kRecordShowPackage");
        QDir().mkpath(kit::Files::documents());
        QFile kept(kit::Files::documents() + "/avatar.jpg");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.close();
        open();
        QCOMPARE(cell(2, 0)->detailTextLabel()->text(), QString("2.0M"));
        tap(2, 0);
        QCOMPARE(env->notices(), QStringList{"缓存已经清空完毕！"});
        // Nothing goes before the notice does.
        QCOMPARE(cache().getSize(), qint64(2 * 1048576));
        QCOMPARE(cell(2, 0)->detailTextLabel()->text(), QString("2.0M"));
        // With the half second inside `tap`, 1.6 seconds have passed since the selection. The
        // other clearing test finds the cache still full after 1.0 second, so the clearing falls
        // between the two.
        env->advance(1.1);
        QCOMPARE(cache().getSize(), qint64(0));
        QCOMPARE(screen->cacheSize(), 0.0);
        // The size after clearing shows, as any other size.
        QCOMPARE(cell(2, 0)->detailTextLabel()->text(), QString("0.0M"));
        QCOMPARE(kit::UserDefaults::standard().string("kRecordShowPackage"), QString("1"));
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token(),
                 QString(CommerceEnvironment::kToken));
        QVERIFY(QFile::exists(kept.fileName()));
    }

    void clearingGoesOnAfterLeaving()
    {
        fillCache(1000);
        open();
        tap(2, 0);
        env->nav->popViewControllerAnimated(false);
        // One second after the tap the screen is already destroyed and the cache is still full.
        // The clearing must therefore not depend on the screen being alive.
        env->advance(0.5);
        QVERIFY(!screen);
        QCOMPARE(cache().getSize(), qint64(1000));
        env->advance(1.0);
        QCOMPARE(cache().getSize(), qint64(0));
    }

    void changePassword_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("token");
        QTest::newRow("no network") << false << "tok";
        QTest::newRow("plain token") << true << "tok0123456789";
        // Unescaped, "&" would end the token's value and "#" would begin the fragment, so the page
        // would receive only "a".
        QTest::newRow("token to encode") << true << "a&b=c#d e";
    }
    void changePassword()
    {
        QFETCH(bool, reachable);
        QFETCH(QString, token);
        // The token has to be in the session before the tap, as the address is built from it.
        KTAccessNetInfo::shareKTAccessNetInfo().setAccess_token(token);
        kit::Reachability::shared().setFake(reachable);
        open();
        tap(0, 0);
        if (!reachable) {
            auto* failer = qobject_cast<KTNetworkFailer*>(env->top());
            QVERIFY(failer);
            // The failure page takes the title of the row that was tapped, so the user still sees
            // what was being opened.
            QCOMPARE(failer->title(), QString("修改密码"));
            return;
        }
        auto* page = qobject_cast<KTWebViewController*>(env->top());
        QVERIFY(page);
        QVERIFY(!page->showActionButton());
        // The token goes last in the address, so everything before it can be compared as a fixed
        // beginning.
        const QString base = kit::Settings::value("kKTAppPassportQuorin") + "app/wifi/setpassword?token=";
        QVERIFY(page->url().toString(QUrl::FullyEncoded).startsWith(base));
        QCOMPARE(QUrlQuery(page->url()).queryItemValue("token", QUrl::FullyDecoded), token);
        // This token has no character that needs escaping, so the whole address can be compared
        // letter by letter, which also rules out extra parameters.
        if (token == u"tok0123456789")
            QCOMPARE(page->url().toString(QUrl::FullyEncoded), base + token);
    }

    void classNameRows()
    {
        open();
        const QList<QPair<kit::IndexPath, QString>> rows = {
            {{1, 0}, "KTDefriendListController"}, {{2, 1}, "KTAdviceFeedback"}, {{2, 2}, "KTAboutWe"}};
        // Each round pops back to the settings screen, so the next tap does not start from the
        // page just opened.
        for (const auto& [path, name] : rows) {
            tap(path.section, path.row);
            QVERIFY2(env->waitForTop(name), qPrintable(name));
            env->nav->popViewControllerAnimated(false);
            env->advance(0.5);
        }
    }

    void logOut()
    {
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // A second secret beside the access token, with a text easy to find again in what is
        // stored on disk.
        session.setImcloudpwd("im-secret-pw");
        env->advance(0.1);
        auto* centre = new KTUserCenter;
        auto* centreNav = new KTNavigationController(centre);
        auto* tabs = new kit::TabBarController;
        tabs->setViewControllers({new kit::ViewController, centreNav});
        // The second tab is chosen first, so that ending on tab 0 shows a real change.
        tabs->setSelectedIndex(1);
        env->window->setRootViewController(tabs);
        env->advance(0.5);
        screen = new KTSettingViewController;
        centreNav->pushViewController(screen, false);
        env->advance(0.5);
        screen->logoutButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        env->advance(1);
        // No question asked: the first tab, the user centre at its root, the log-in screen.
        QCOMPARE(tabs->selectedIndex(), 0);
        // The settings screen was pushed on top of the user centre and must be gone from that
        // tab's stack, not merely covered by the log-in screen.
        QCOMPARE(centreNav->topViewController(), centre);
        QVERIFY(tabs->presentedViewController());
        QVERIFY(KTViewController::isLoginScreenUp());
        QCOMPARE(session.access_token(), QString("0"));
        QCOMPARE(session.imcloudpwd(), QString("0"));
        // Resetting the values in memory is not enough. The stored credentials and the defaults
        // file are searched for the old token and password as well.
        const auto stored = env->app.credentials().values();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            QVERIFY(it.value() != CommerceEnvironment::kToken);
            QVERIFY(it.value() != "im-secret-pw");
        }
        QFile defaults(env->app.defaultsPath());
        // The search is made only if the defaults file can be opened; it need not exist.
        if (defaults.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = defaults.readAll();
            QVERIFY(!bytes.contains(CommerceEnvironment::kToken));
            QVERIFY(!bytes.contains("im-secret-pw"));
        }
    }
};

KT_TEST(TestKTSettingViewController)
#include "tst_KTSettingViewController.moc"
