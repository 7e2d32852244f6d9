/*
 * Covers text lookup with its fallbacks, the loading of Qt's own translations, and a per-class
 * singleton template. Lookups go through tables held as static state, so they are filled before
 * each lookup and cleared after each test. The translation test ends on a failed load, which
 * leaves Qt back at its English source texts. The singleton test uses two small classes that count
 * their constructions.
 */
#include "kit/core/Localization.h"
#include "kit/core/Singleton.h"
#include "support/TestRegistry.h"

#include <QCoreApplication>
#include <QTest>

class TestLocalization : public QObject {
    Q_OBJECT
private slots:
    // Runs after each data row too, so a table set for one row cannot answer the next.
    void cleanup() { kit::Localization::clear(); }

    void lookupFallsBackToDefaultThenKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("text");
        QTest::newRow("main table hit") << "删除失败"
                                        << ""
                                        << ""
                                        << "Delete failed";
        QTest::newRow("main table miss shows key") << "searchResults"
                                                   << ""
                                                   << ""
                                                   << "searchResults";
        // The default wins over the key once the table has no entry; with an empty default, as in
        // the row before, the key itself is shown.
        QTest::newRow("miss with default") << "searchResults"
                                           << "搜索结果"
                                           << ""
                                           << "搜索结果";
        QTest::newRow("web table hit") << "Done"
                                       << ""
                                       << "KTWebViewControllerLocalizable"
                                       << "完成";
        // A named table that exists but lacks the key falls back just as an unknown table does.
        QTest::newRow("web table miss") << "Safari"
                                        << ""
                                        << "KTWebViewControllerLocalizable"
                                        << "Safari";
        QTest::newRow("unknown table") << "Done"
                                       << ""
                                       << "NoSuchTable"
                                       << "Done";
        // A key of one table is not found through another.
        QTest::newRow("other table's key") << "Done"
                                           << ""
                                           << ""
                                           << "Done";
    }
    void lookupFallsBackToDefaultThenKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QFETCH(QString, table);
        QFETCH(QString, text);
        // The empty name is the main table, the one used when a lookup names none. The key "Done"
        // is put only in the other table, so a lookup without a table must give "Done" and not its
        // Chinese text.
        kit::Localization::setTable("", {{"删除失败", "Delete failed"}});
        kit::Localization::setTable("KTWebViewControllerLocalizable", {{"Done", "完成"}});
        QCOMPARE(kit::localized(key, defaultValue, table), text);
    }

    // Qt's file dialog in the app's language; a language Qt has no texts for leaves Qt's
    // own English, also after another language was loaded.
    void qtTranslations()
    {
        // translate() returns the source text when no installed translator knows it, so "Look in:"
        // means that no translation is active.
        const auto lookIn = [] { return QCoreApplication::translate("QFileDialog", "Look in:"); };
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));
        QVERIFY(kit::Localization::loadQtTranslations(QStringLiteral("zh_CN")));
        QCOMPARE(lookIn(), QStringLiteral("查找范围："));
        // A failed load must also take out the Chinese translator installed above; otherwise the
        // old language would stay on screen.
        QVERIFY(!kit::Localization::loadQtTranslations(QStringLiteral("xx_XX")));
        QCOMPARE(lookIn(), QStringLiteral("Look in:"));
    }
};

// Two classes that share an accessor name must still get one instance each.
namespace {
struct ApiClient {
    // The accessor names are equal in both classes, so the template argument is what keeps the two
    // instances apart.
    static ApiClient& shareKTAppInterface() { return kit::Singleton<ApiClient>::instance(); }
    // Counts constructions. Being inline, it is defined here in the class and needs no separate
    // definition.
    static inline int made = 0;
    ApiClient() { ++made; }
};
struct PackageClient {
    static PackageClient& shareKTAppInterface() { return kit::Singleton<PackageClient>::instance(); }
    static inline int made = 0;
    PackageClient() { ++made; }
};
}  // namespace

class TestSingleton : public QObject {
    Q_OBJECT
private slots:
    void oneInstancePerClass()
    {
        QCOMPARE(&ApiClient::shareKTAppInterface(), &ApiClient::shareKTAppInterface());
        QCOMPARE(&PackageClient::shareKTAppInterface(), &PackageClient::shareKTAppInterface());
        // The two types are unrelated, so their addresses can be compared only as void pointers.
        QVERIFY(static_cast<void*>(&ApiClient::shareKTAppInterface()) !=
                static_cast<void*>(&PackageClient::shareKTAppInterface()));
        // The accessor has been called three times by now and must have constructed once.
        QCOMPARE(ApiClient::made, 1);
        QCOMPARE(PackageClient::made, 1);
    }
};

// Both classes declare Q_OBJECT in this source file, so the one moc include at the end serves
// both.
KT_TEST(TestLocalization)
KT_TEST(TestSingleton)
#include "tst_Localization.moc"
