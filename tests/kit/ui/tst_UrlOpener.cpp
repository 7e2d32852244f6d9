/*
 * Exercises the static state of kit::UrlOpener: which addresses it passes on, and what the log and
 * the screen show when the desktop opens nothing. Before each test a handler that accepts
 * everything is installed, the list of opened addresses is emptied and telephone addresses are
 * switched off. The address table and the telephone test run against that handler. The desktop
 * test takes it away, puts a shell script named xdg-open on PATH and waits for that process to end
 * before it judges the log and the notice.
 */
#include "kit/core/Log.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UrlOpener.h"
#include "kit/ui/Window.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestUrlOpener : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The handler says yes to whatever reaches it, so a false from openURL comes from
        // UrlOpener's own check of the address.
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
        kit::UrlOpener::setTelephoneAllowed(false);
    }
    void cleanup() { kit::UrlOpener::setHandler(nullptr); }

    void onlyWebAddressesReachTheSystem_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::newRow("http") << "http://example.com/update" << true;
        // QUrl lower-cases the scheme while parsing, and the query must not affect the decision.
        QTest::newRow("https upper-case scheme") << "HTTPS://example.com/a?b=1" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom scheme") << "weixin://dl/business" << false;
        QTest::newRow("app settings") << "app-settings:" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        // Three slashes leave the host empty and make "/x" the path, so a web scheme alone is not
        // enough.
        QTest::newRow("http without host") << "http:///x" << false;
        QTest::newRow("tel not allowed") << "tel:10086" << false;
        QTest::newRow("empty") << "" << false;
    }
    void onlyWebAddressesReachTheSystem()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        // Both calls must agree on a row. Since init emptied the list, an accepted address leaves
        // exactly one entry and a refused one leaves none.
        QCOMPARE(kit::UrlOpener::canOpenURL(QUrl(url)), opens);
        QCOMPARE(kit::UrlOpener::openURL(QUrl(url)), opens);
        QCOMPARE(kit::UrlOpener::opened().size(), opens ? 1 : 0);
    }

    // The desktop's own opener: what it writes stays out of the terminal and the log; when
    // it opens nothing (no browser, or no opener at all) the log has one line, without the
    // address, and the screen a notice.
    void theDesktopOpenerIsQuietAndFailureIsShown_data()
    {
        QTest::addColumn<QString>("script");  // empty: no opener at all
        QTest::addColumn<bool>("opens");
        QTest::newRow("opens") << "exit 0" << true;
        QTest::newRow("no browser") << "exit 3" << false;
        QTest::newRow("no opener") << "" << false;
    }
    void theDesktopOpenerIsQuietAndFailureIsShown()
    {
        QFETCH(QString, script);
        QFETCH(bool, opens);
        QTemporaryDir bin;
        QVERIFY(bin.isValid());
        const QString ran = bin.filePath("ran");
        if (!script.isEmpty()) {
            QFile opener(bin.filePath("xdg-open"));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            // arg() fills %1 with the path of the "ran" file and %2 with the row's exit line,
            // while $1 is left for the shell, which puts the address there. The loop writes eight
            // lines to each stream, so chatter leaking from either one can be recognised.
            opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n"
                                        "for i in 1 2 3 4 5 6 7 8; do echo \"xdg-open says $i\"; "
                                        "echo \"xdg-open warns $i\" >&2; done\n%2\n")
                             .arg(ran, script)
                             .toUtf8());
            opener.close();
            // A newly written file has no execute permission, and without it the script would not
            // count as an opener on PATH.
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        const QByteArray path = qgetenv("PATH");
        // Only the fake opener's folder and the shell's.
        qputenv("PATH", bin.path().toUtf8() + ":/bin:/usr/bin");
        // In the "no opener" row a real xdg-open in a system folder would still be found, so PATH
        // shrinks to the temporary folder, which is empty in that row.
        if (script.isEmpty() && !QStandardPaths::findExecutable("xdg-open").isEmpty())
            qputenv("PATH", bin.path().toUtf8());
        QStringList logged;
        kit::Log::setSink([&logged](const QString& line) { logged << line; });
        kit::Window window;
        window.show();
        kit::UrlOpener::setHandler(nullptr);

        const QUrl url("https://example.test/page?token=secret-77");
        const bool asked = kit::UrlOpener::openURL(url);
        // The result says only that an opener was started. The "exit 3" row therefore expects true
        // here too, and its failure shows up once the process has ended.
        QCOMPARE(asked, !script.isEmpty());
        // The script runs in a process of its own, so the file it writes may appear some time
        // after openURL has returned.
        if (!script.isEmpty())
            QTRY_VERIFY(QFile::exists(ran));
        const auto notice = [&window] {
            QStringList texts;
            for (auto* toast : window.findChildren<kit::Toast*>())
                texts << toast->text();
            return texts;
        };
        // The exit code decides between silence and a notice, so the log and the toasts are read
        // only after the running count is back at 0.
        QTRY_COMPARE(kit::UrlOpener::desktopOpenersRunning(), 0);
        const QStringList told = logged.filter("nothing opened");
        if (opens) {
            // Ended well: no word, anywhere.
            QVERIFY(notice().isEmpty());
            QVERIFY(told.isEmpty());
        } else {
            QCOMPARE(notice(), QStringList{"没有可以打开此链接的应用"});
            QCOMPARE(told.size(), 1);
            // The scheme may be named in the log, which helps to tell what kind of link failed,
            // while the rest of the address stays out.
            QVERIFY(told.first().contains("https"));
        }
        // This covers the successful row as well: the query's token may not appear in a line
        // written for any other reason.
        for (const QString& line : logged)
            QVERIFY2(!line.contains("secret-77"), qPrintable(line));
        if (!script.isEmpty()) {
            QFile seen(ran);
            QVERIFY(seen.open(QIODevice::ReadOnly));
            // echo adds a newline, which trimmed() removes. The opener must get the full encoded
            // address, query included, although the log never shows it.
            QCOMPARE(seen.readAll().trimmed(), url.toEncoded());
        }
        for (const QString& line : logged)
            QVERIFY2(!line.contains("xdg-open says") && !line.contains("xdg-open warns"), qPrintable(line));
        kit::Log::setSink(nullptr);
        qputenv("PATH", path);
    }

    void telephoneWhereAllowed()
    {
        kit::UrlOpener::setTelephoneAllowed(true);
        QVERIFY(kit::UrlOpener::openURL(QUrl("tel:4008001234")));
        // A telephone address without a number is refused even while telephone is allowed, and it
        // leaves no entry in opened().
        QVERIFY(!kit::UrlOpener::openURL(QUrl("tel:")));
        QCOMPARE(kit::UrlOpener::opened(), QList<QUrl>({QUrl("tel:4008001234")}));
    }
};

KT_TEST(TestUrlOpener)
#include "tst_UrlOpener.moc"
