/*
 * Captures log lines through a sink and checks their format, which categories are written, and
 * that secrets are masked. The masking tests call the redaction functions directly with texts that
 * hold a sentinel value, then look for the sentinel in the output. Masking works in two ways: by
 * the name of the key before a value, and by values registered as secret wherever they appear.
 * Sink, switches and registered secrets are process-wide, so a test that sets a sink takes it out
 * again before its local list goes away.
 */
#include "kit/core/Log.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Letters and digits only, so JSON and percent encoding leave it unchanged and a plain contains()
// finds it in any of the forms used below.
const QString kSentinel = QStringLiteral("S3ntinelValue");
}

class TestLog : public QObject {
    Q_OBJECT
    // One line of each kind, on consecutive lines; returns the first one's number.
    static int writeAll()
    {
        // The calls and the return must stay on four consecutive lines: the return subtracts 3
        // from its own line to get this one, and categories() expects the private call exactly one
        // line further. Even a comment put between them breaks both.
        KT_LOG(QStringLiteral("request"));
        KT_LOG_PRIVATE(QStringLiteral("chat text"));
        KT_WARN(QStringLiteral("cannot read token=") + kSentinel + QStringLiteral("\nmoved aside"));
        return __LINE__ - 3;
    }

private slots:
    void linesCarryFunctionAndLine()
    {
        // KT_LOG writes nothing while the debug category is off.
        kit::Log::setDebugEnabled(true);
        QStringList lines;
        // The sink refers to the local list, so it has to be reset before the function returns.
        kit::Log::setSink([&](const QString& line) { lines << line; });
        // The statement below takes its own line minus one as this call's line, so nothing may
        // come between the two.
        KT_LOG(QStringLiteral("chan_id = 45"));
        const int line = __LINE__ - 1;
        kit::Log::setSink(nullptr);
        // The expected form is the function name, the line in brackets, a blank, a line break and
        // then the message.
        QCOMPARE(lines, QStringList({QString("linesCarryFunctionAndLine [%1] \nchan_id = 45").arg(line)}));
    }

    // Every place a secret value sits in what the system logs: queries, form bodies,
    // JSON (also escaped inside JSON), the platform's dictionary descriptions, headers.
    void sensitiveValuesAreMasked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kept");  // what must still be readable
        const QString s = kSentinel;
        QTest::newRow("query token") << "http://h/kestrum/checkOnline?pmac=AA&token=" + s + "&ts=1"
                                     << "pmac=AA";
        QTest::newRow("path token") << "app/wifi/user/edituserinfo?token=" + s << "edituserinfo";
        QTest::newRow("access_token") << "access_token=" + s << "access_token=";
        QTest::newRow("session description") << "access_token = " + s + ";"
                                             << "access_token";
        QTest::newRow("imcloudpwd") << "imcloudpwd = " + s << "imcloudpwd";
        // A quoted value runs to its closing quote, not to the first blank, and the pair after it
        // must survive.
        QTest::newRow("json password with blanks") << "{\"password\" : \"a b " + s + "\", \"n\":1}"
                                                   << "\"n\":1";
        // The text holds x\" before the sentinel: an escaped quote does not end the value, or the
        // rest would leak.
        QTest::newRow("json escaped quote") << "{\"password\":\"x\\\"" + s + "\"}"
                                            << "password";
        // Inside a JSON string the quotes are themselves escaped, so here \" is what opens and
        // closes the value.
        QTest::newRow("json in json") << "{\"extend\":\"{\\\"token\\\":\\\"" + s + " x\\\"}\"}"
                                      << "extend";
        // Without quotes the value ends at the closing brace.
        QTest::newRow("sessionid number") << "{\"sessionid\":" + s + "}"
                                          << "sessionid";
        // The scheme word is kept and the credentials after it are masked; stopping at the first
        // blank would mask "Basic" and leave the secret.
        QTest::newRow("basic header") << "Authorization: Basic " + s + "=="
                                      << "Authorization: Basic";
        QTest::newRow("bearer header") << "authorization: Bearer " + s << "Bearer";
        // The bare word "key" counts as a secret name here, while monkey and keyboard in
        // ordinaryTextIsLeftAlone() must not match.
        QTest::newRow("wechat key") << "{\n    key = " + s + ";\n    noncestr = abc;\n}"
                                    << "noncestr = abc";
        // The value is a whole order string with escaped quotes of its own, so masking has to
        // reach past them.
        QTest::newRow("alipay order") << "alipay_client = \"partner=\\\"2088\\\"&sign=\\\"" + s + "\\\"\";"
                                      << "alipay_client";
        QTest::newRow("unionpay") << "unionpay_client=" + s << "unionpay_client";
        QTest::newRow("prepay_id") << "\"prepay_id\":\"" + s + "\""
                                   << "prepay_id";
        QTest::newRow("signature 2 text") << "a=1&apiSecret=" + s << "a=1";
        // In a URL nested in another one, the separators before and after the name are themselves
        // encoded, as %3F and %3D.
        QTest::newRow("nested encoded url") << "redirect=http%3A%2F%2Fh%2Fp%3Ftoken%3D" + s << "redirect=";
        QTest::newRow("upper-case key") << "TOKEN=" + s << "TOKEN";
        QTest::newRow("lower-case escape") << "next=%2Fp%3fpwd%3d" + s << "next=";
        QTest::newRow("tab before separator") << "line 1\npasswd\t:\t" + s << "line 1";
        // The token starts with the mask but has more behind it, so it does not count as masked
        // already; the pairs around it must not hide it.
        QTest::newRow("beside masked pairs")
            << "{\n    sign = \"***\";\n    token = ***" + s + ";\n    pwd = \"" + s + "\";\n}"
            << "sign = \"***\"";
        QTest::newRow("after a masked pair") << "sign=***&token=" + s << "sign=***&token=";
    }
    void sensitiveValuesAreMasked()
    {
        QFETCH(QString, text);
        QFETCH(QString, kept);
        const QString out = kit::Log::redact(text);
        // Both checks are needed: output that drops the whole text would pass the first, and
        // untouched text would pass the second.
        QVERIFY2(!out.contains(kSentinel), qPrintable(out));
        QVERIFY2(out.contains(kept), qPrintable(out));
    }

    void ordinaryTextIsLeftAlone()
    {
        // device_token contains "token" but is a different key, so its value stays; names match as
        // a whole.
        const QString text = "device_token=abcd monkey=1 keyboard: up {\"status\":200,\"mags\":\"ok\"}";
        QCOMPARE(kit::Log::redact(text), text);
        // Values masked already, in each form the search masks them to, and as shown.
        const QString masked =
            "sign = \"***\"; token=***&k=1 {\"pwd\":\"***\", \"extend\":\"{\\\"token\\\":\\\"***\\\"}\"}";
        // Redacting twice must give the same text as redacting once.
        QCOMPARE(kit::Log::redact(masked), masked);
        // Key names match without regard to case, and "signal" is not "sign".
        QCOMPARE(kit::Log::shownValue("Sign", "ABC"), QString("***"));
        QCOMPARE(kit::Log::shownValue("signal", "ABC"), QString("ABC"));
    }

    void registeredSecretsAreMaskedAnywhere()
    {
        // The characters +, / and = become %2B, %2F and %3D in a URL, so the encoded spelling
        // differs from the registered one.
        const QString secret = "pw+with/odd=chars";
        kit::Log::addSecret(secret);
        QVERIFY(!kit::Log::redact("free text " + secret).contains(secret));
        // As it appears percent-encoded in a URL.
        const QString url = kit::Log::redactedUrl(QUrl("http://h/p?x=" + QUrl::toPercentEncoding(secret)));
        // Neither the plain nor the encoded spelling may remain.
        QVERIFY2(!url.contains("pw+with") && !url.contains("pw%2Bwith"), qPrintable(url));
        // The hex digits of an escape may be lower-case, so %2b must match like %2B.
        QVERIFY(!kit::Log::redact("x=pw%2bwith%2fodd%3dchars").contains("with"));
        // Registered values outlast the test, so the secret is removed, and the last check shows
        // that it is readable again.
        kit::Log::removeSecret(secret);
        QVERIFY(kit::Log::redact(secret).contains(secret));
    }

    void redactedJsonMasksNestedKeys()
    {
        // The secrets sit one level down and again inside an array, so the masking has to descend
        // through both kinds of container.
        const QJsonObject reply{
            {"Result", 0},
            {"objlist", QJsonObject{{"access_token", kSentinel},
                                    {"imcloudpwd", kSentinel},
                                    {"list", QJsonArray{QJsonObject{{"prepay_id", kSentinel}}}},
                                    {"avatar", QJsonValue::Null}}}};
        const QJsonValue out = kit::Log::redacted(reply);
        QVERIFY(!QString::fromUtf8(QJsonDocument(out.toObject()).toJson()).contains(kSentinel));
        // Other values keep their type: the number stays a number and the null stays null.
        QCOMPARE(out["Result"], QJsonValue(0));
        QVERIFY(out["objlist"]["avatar"].isNull());
    }

    void urlsLoseUserInfoAndTokens()
    {
        // The secret sits in two places, the password before the host and the query.
        const QString out = kit::Log::redactedUrl(
            QUrl("https://id:" + kSentinel + "@h/api/checkuser?token=" + kSentinel + "&u=1"));
        QVERIFY2(!out.contains(kSentinel), qPrintable(out));
        QVERIFY(out.contains("u=1"));
    }

    // By default only warnings are written, one line each; the debug category (with private
    // content, where a build allows it) only once turned on.
    void categories_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<bool>("privateContent");
        QTest::addColumn<QStringList>("written");  // L, P: the lines of writeAll's debug calls
        // writeAll() passes a line break in this message. It comes out as a blank, which keeps the
        // warning on one line.
        const QString warning = QStringLiteral("warning: cannot read token=*** moved aside");
        const QString request = QStringLiteral("writeAll [L] \nrequest");
        const QString chat = QStringLiteral("writeAll [P] \nchat text");
        QTest::newRow("default") << false << false << QStringList{warning};
        // Private content needs the debug category as well; alone it adds nothing.
        QTest::newRow("private content alone") << false << true << QStringList{warning};
        QTest::newRow("debug") << true << false << QStringList{request, warning};
        QTest::newRow("debug with private content") << true << true << QStringList{request, chat, warning};
    }
    void categories()
    {
        QFETCH(bool, debug);
        QFETCH(bool, privateContent);
        QFETCH(QStringList, written);
        QStringList lines;
        kit::Log::setSink([&](const QString& line) { lines << line; });
        const bool debugWas = kit::Log::debugEnabled();
        const bool privateWas = kit::Log::privateContentEnabled();
        kit::Log::setDebugEnabled(debug);
        kit::Log::setPrivateContentEnabled(privateContent);
        const int first = writeAll();
        // The switches and the sink are restored before the comparison, because a failing QCOMPARE
        // returns from the function at once.
        kit::Log::setDebugEnabled(debugWas);
        kit::Log::setPrivateContentEnabled(privateWas);
        kit::Log::setSink(nullptr);
        // The rows cannot know the line numbers, so [L] and [P] are filled in now: if writeAll()
        // returns 40, they become [40] and [41].
        for (QString& line : written)
            line.replace("[L]", QString("[%1]").arg(first)).replace("[P]", QString("[%1]").arg(first + 1));
        QCOMPARE(lines, written);
    }
};

KT_TEST(TestLog)
#include "tst_Log.moc"
