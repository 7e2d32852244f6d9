/*
 * Checks how a JSON answer is read as success, code, message, payload and list under four
 * envelopes: status, result, update and upload. The envelope decides which keys are read and which
 * value means success, such as 200 under "status" or 0 under "Result"; the same accessors then
 * work on each of them. The tables feed one status value at a time through an envelope. An answer
 * that is not a dictionary is simply not a success, and its accessors can still be called.
 */
#include "Common/KTReply.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// Success, code, message and list as every screen reads them.
class TestKTReply : public QObject {
    Q_OBJECT

private slots:
    void statusReadsOnlyExactWholeNumbers_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<bool>("numberOnly");
        QTest::addColumn<bool>("hasCode");
        QTest::addColumn<qint64>("code");
        const auto row = [](const char* name, const QJsonValue& status, bool numberOnly, bool has,
                            qint64 code) { QTest::newRow(name) << status << numberOnly << has << code; };
        row("number", 200, false, true, 200);
        row("whole real", 200.0, false, true, 200);
        row("text", "200", false, true, 200);
        row("negative text", "-2", false, true, -2);
        // The text that gives 200 two rows up has no code when only numbers are read. In rows
        // without a code the last column is a placeholder that is not compared with the answer's
        // code.
        row("text, numbers only", "200", true, false, 0);
        row("number, numbers only", 0, true, true, 0);
        row("fraction", 200.5, false, false, 0);
        row("fraction text", "200.5", false, false, 0);
        // The number 200.0 has the same value as 200 and is accepted, but text must be written as
        // a plain whole number.
        row("real text", "200.0", false, false, 0);
        row("leading blank", " 200", false, false, 0);
        row("plus sign", "+200", false, false, 0);
        row("leading zero", "0200", false, false, 0);
        row("tail", "200abc", false, false, 0);
        row("empty text", "", false, false, 0);
        // 1e20 is whole, but above 2^53 a double can no longer hold every whole number, so the
        // value does not count as exact.
        row("beyond 2^53", 1e20, false, false, 0);
        row("text beyond 64 bits", "99999999999999999999", false, false, 0);
        row("true", true, false, false, 0);
        row("null", QJsonValue(QJsonValue::Null), false, false, 0);
        row("missing", QJsonValue(QJsonValue::Undefined), false, false, 0);
        row("list", QJsonArray{200}, false, false, 0);
    }
    void statusReadsOnlyExactWholeNumbers()
    {
        QFETCH(QJsonValue, status);
        QFETCH(bool, numberOnly);
        QFETCH(bool, hasCode);
        QFETCH(qint64, code);
        const auto reading = numberOnly ? KTReply::Reading::NumberOnly : KTReply::Reading::NumberOrText;
        QJsonObject reply{{"mags", "m"}};
        // An undefined value stands for a reply without the key, which is a different case from a
        // key that holds null.
        if (!status.isUndefined())
            reply.insert("status", status);
        const KTReply answer = KTReply::status(reply, reading);
        QCOMPARE(answer.code().has_value(), hasCode);
        if (hasCode)
            QCOMPARE(*answer.code(), code);
        QCOMPARE(answer.isSuccess(), hasCode && code == 200);

        // The account envelope reads "Result" by the same rule, 0 for success.
        QJsonObject account;
        if (!status.isUndefined())
            account.insert("Result", status);
        // Both envelopes must read the same code from the same value; they differ in what counts
        // as success. A 200 is a code here too, but no success.
        QCOMPARE(KTReply::result(account, reading).code(), answer.code());
        QVERIFY(!KTReply::result(account, reading).isSuccess() || code == 0);
    }

    void envelopesKeepTheirOwnKeys()
    {
        // A status key of the other envelope is not read.
        QVERIFY(!KTReply::status(QJsonObject{{"Result", 200}}).isSuccess());
        QVERIFY(!KTReply::result(QJsonObject{{"status", 0}}).isSuccess());
        QVERIFY(KTReply::result(QJsonObject{{"Result", "0"}}).isSuccess());
        QVERIFY(KTReply::result(QJsonObject{{"Result", -2}}).hasCode(-2));
        // Not a dictionary: never a success, nothing to read.
        for (const QJsonValue& odd : {QJsonValue(QJsonArray{QJsonObject{{"status", 200}}}), QJsonValue(200),
                                      QJsonValue(QJsonValue::Null), QJsonValue(QJsonValue::Undefined)}) {
            // The first of these values is a list around a valid dictionary, and it must not be
            // unwrapped.
            const KTReply answer = KTReply::status(odd);
            QVERIFY(!answer.isDictionary());
            QVERIFY(!answer.isSuccess());
            QVERIFY(!answer.list());
            // Without a message the two accessors differ: message() gives the visible text
            // "(null)", messageText() an empty string. Swapping one for the other changes what a
            // caller gets.
            QCOMPARE(answer.message(), QString("(null)"));
            QCOMPARE(answer.messageText(), QString());
        }
    }

    // The update server's word status and the avatar upload's payload.
    void updateAndUploadEnvelopes_data()
    {
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<bool>("offered");
        const auto row = [](const char* name, const QJsonValue& result, bool offered) {
            QTest::newRow(name) << result << offered;
        };
        row("ok", "ok", true);
        row("no", "no", false);
        row("other case", "OK", false);
        row("blank", " ok", false);
        row("number", 1, false);
        row("true", true, false);
        row("null", QJsonValue(QJsonValue::Null), false);
        row("missing", QJsonValue(QJsonValue::Undefined), false);
    }
    void updateAndUploadEnvelopes()
    {
        QFETCH(QJsonValue, result);
        QFETCH(bool, offered);
        // The reply also holds a 200 and a 0, which mean success in other envelopes, so a mix-up
        // of keys would turn the "no" row into a success.
        QJsonObject reply{{"statement", "新版本"}, {"status", 200}, {"Result", 0}};
        if (!result.isUndefined())
            reply.insert("result", result);
        const KTReply update = KTReply::update(reply);
        QCOMPARE(update.isSuccess(), offered);
        // A word status has no code, whatever the other keys say.
        QVERIFY(!update.code());
        QVERIFY(!update.hasCode(200) && !update.hasCode(0));
        QCOMPARE(update.message(), QString("新版本"));
        QVERIFY(!KTReply::update(QJsonArray{reply}).isSuccess());

        // The upload: "Result" 0 as the account server reads it, the address its payload.
        const KTReply upload = KTReply::upload(QJsonObject{{"Result", "0"}, {"avatar", "http://a/1.jpg"}});
        QVERIFY(upload.isSuccess());
        QCOMPARE(upload.payload(), QJsonValue("http://a/1.jpg"));
        QVERIFY(!KTReply::upload(QJsonObject{{"Result", "0"}}, KTReply::Reading::NumberOnly).isSuccess());
        QVERIFY(KTReply::upload(QJsonObject{{"Result", -2}, {"msg", "登录过期"}}).hasCode(-2));
    }

    // The loose reading of an older screen: the leading number of the status's text, 0
    // where the text starts with none; the exact reading of the same status beside it.
    void looseCodeReadsTheLeadingNumber_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<int>("loose");
        const auto row = [](const char* name, const QJsonValue& status, int loose) {
            QTest::newRow(name) << status << loose;
        };
        row("zero", 0, 0);
        row("zero text", "0", 0);
        row("number", -2, -2);
        // The number ends at the first character that does not belong to it, so "12abc" gives 12.
        // Under the exact reading tested above, text with a tail has no code at all.
        row("text with a tail", "12abc", 12);
        row("leading blank", " 7", 7);
        row("fraction", 0.5, 0);
        row("no number", "x0", 0);
        row("true", true, 1);
        row("null", QJsonValue(QJsonValue::Null), 0);
        // A missing status reads the same as a real 0, so a loose 0 cannot tell the two apart.
        row("missing", QJsonValue(QJsonValue::Undefined), 0);
    }
    void looseCodeReadsTheLeadingNumber()
    {
        QFETCH(QJsonValue, status);
        QFETCH(int, loose);
        QJsonObject reply;
        if (!status.isUndefined())
            reply.insert("Result", status);
        const KTReply answer = KTReply::result(reply);
        QCOMPARE(answer.looseCode(), loose);
        // The status envelope reads its own key: a "Result" is no status there.
        QCOMPARE(KTReply::status(reply).looseCode(), 0);
    }

    void messageAndList()
    {
        // The status envelope takes "mags" even when "msg" is present; the account envelope
        // further down takes "msg" and passes over "mags".
        const KTReply refused =
            KTReply::status(QJsonObject{{"status", "500"}, {"mags", "xyz"}, {"msg", "no"}});
        QCOMPARE(refused.message(), QString("xyz"));
        QCOMPARE(KTReply::status(QJsonObject{{"status", 404}}).message(), QString("(null)"));
        QCOMPARE(KTReply::status(QJsonObject{{"status", 404}, {"mags", QJsonValue::Null}}).messageText(),
                 QString());
        QCOMPARE(
            KTReply::result(QJsonObject{{"Result", -4}, {"msg", "密码不正确"}, {"mags", "x"}}).messageText(),
            QString("密码不正确"));

        const QJsonArray posts{QJsonObject{{"id", "1"}}};
        const KTReply page = KTReply::status(QJsonObject{
            {"status", 200}, {"objlist", QJsonObject{{"lists", posts}, {"superdata", QJsonObject{}}}}});
        QCOMPARE(page.list(), std::optional<QJsonArray>(posts));
        // "superdata" is an object, so asking for it as a list gives no value rather than an empty
        // list.
        QVERIFY(!page.list("superdata"));
        QVERIFY(page.payload().isObject());
        // The list is looked up by key inside the payload. Posts placed directly under "objlist"
        // are not found, even though the status is 200.
        QVERIFY(!KTReply::status(QJsonObject{{"status", 200}, {"objlist", posts}}).list());
    }
};

KT_TEST(TestKTReply)
#include "tst_KTReply.moc"
