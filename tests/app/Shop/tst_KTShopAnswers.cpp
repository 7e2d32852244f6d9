/*
 * Checks how each reply to the shop is read into an outcome, a notice and the fields a screen acts
 * on, with no server or screen involved. Replies that give an outcome are listed as raw JSON text
 * next to the expected result; check() reads them one by one and hands each answer to a lambda for
 * the fields peculiar to it. Where a reading gives flags instead, the test calls read() itself.
 * The rows dwell on edges: numbers sent as text, absent or null messages, and replies that are no
 * dictionary.
 */
#include "Common/KTStatusTexts.h"
#include "Shop/KTShopAnswers.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using KTShopAnswer::Outcome;

namespace {

// Input that is neither an object nor an array, such as the bare text "200" or a typing error in a
// row, comes out as a null value and not as a failure.
QJsonValue json(const char* text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    return doc.isObject() ? QJsonValue(doc.object()) : doc.isArray() ? QJsonValue(doc.array()) : QJsonValue();
}

// One answer and what its reading must give: the outcome and the notice.
struct Row {
    const char* name;
    const char* reply;
    Outcome outcome;
    QString notice;
};

// Reads every row with `read` and checks the outcome and notice, then what `more` checks.
template <typename Answer, typename More>
void check(const QList<Row>& rows, More more)
{
    for (const Row& row : rows) {
        const Answer answer = Answer::read(json(row.reply));
        const QByteArray what = QByteArray(row.name) + ": " + row.reply;
        QVERIFY2(answer.outcome == row.outcome, what.constData());
        QVERIFY2(answer.notice == row.notice, qPrintable(what + " gave " + answer.notice.toUtf8()));
        more(row, answer);
        // A failed QCOMPARE inside `more` returns from that lambda only, so the loop has to ask
        // whether the test has failed. The test function itself still runs on after check()
        // returns.
        if (QTest::currentTestFailed())
            return;
    }
}

}  // namespace

// Each of the shop's answers read into what its screen acts on.
class TestKTShopAnswers : public QObject {
    Q_OBJECT

private slots:
    // An expired session is told by Result, not by status: the row with nothing but "-2" expires,
    // while "-2.0" is an ordinary refusal. A refusal shows the text for its status code and
    // ignores mags, so "x" must not appear.
    void packageList()
    {
        const QString status401 = KTStatusTexts::appInterfaceHttpStatus(401);
        check<KTPackageListAnswer>(
            {
                {"listed",
                 R"({"status":200,"objlist":{"chan_name":"站","chan_userid":"u1","datalist":[{},{}]}})",
                 Outcome::Done, ""},
                {"status as text", R"({"status":"200","objlist":{"datalist":[]}})", Outcome::Done, ""},
                {"no list", R"({"status":200,"objlist":{"datalist":"none"}})", Outcome::Done, ""},
                {"session over", R"({"status":401,"Result":-2,"mags":"请重新登录"})", Outcome::Expired,
                 "请重新登录"},
                {"session over as text", R"({"Result":"-2"})", Outcome::Expired, "(null)"},
                {"needs exactly -2", R"({"status":401,"Result":"-2.0"})", Outcome::Refused, status401},
                {"refused", R"({"status":401,"mags":"x"})", Outcome::Refused, status401},
                {"no status", R"({"mags":"x"})", Outcome::Refused, ""},
                {"not a dictionary", R"([200])", Outcome::Ignored, ""},
            },
            [](const Row& row, const KTPackageListAnswer& answer) {
                const QByteArray name = row.name;
                // packages is optional to keep two cases apart: "datalist":[] is a list of no
                // packages and has a value, "none" is no list and has none, although both outcomes
                // are Done.
                QCOMPARE(answer.packages.has_value(), name == "listed" || name == "status as text");
                if (name == "listed") {
                    QCOMPARE(answer.packages->size(), 2);
                    QCOMPARE(answer.channelName, QStringLiteral("站"));
                    QCOMPARE(answer.chanUserId, QStringLiteral("u1"));
                }
            });
    }

    // Any dictionary fills the form; only a success naming what an order needs lets one go out.
    void packageDetails()
    {
        const auto read = [](const char* reply) { return KTPackageDetailsAnswer::read(json(reply)); };
        const KTPackageDetailsAnswer full = read(
            R"({"status":200,"objlist":{"fid":7,"name":"日","dprice":1.5,"ftime":1440,"chan_list":[{}]}})");
        QVERIFY(full.isDictionary && full.usable);
        QCOMPARE(full.fid + '|' + full.name + '|' + full.dprice + '|' + full.ftime,
                 QStringLiteral("7|日|1.5|1440"));
        QCOMPARE(full.addresses.size(), 1);
        // One absent field, here dprice, or one null field, as name in the next line, is enough to
        // block the order.
        QVERIFY(!read(R"({"status":200,"objlist":{"fid":7,"name":"日","ftime":1440}})").usable);
        QVERIFY(!read(R"({"status":200,"objlist":{"fid":7,"name":null,"dprice":1,"ftime":1}})").usable);
        // Has every field the usable reply above needed for an order, so it is the status 500 that
        // makes it unusable.
        const KTPackageDetailsAnswer refused =
            read(R"({"status":500,"mags":"下架","objlist":{"fid":7,"name":"日","dprice":1,"ftime":1}})");
        QVERIFY(refused.isDictionary && !refused.usable);
        QCOMPARE(refused.message, QStringLiteral("下架"));
        QVERIFY(!read(R"("200")").isDictionary);
    }

    // 429 counts as granted, since a pass is already running. 422 ends the session as number or
    // text, but the match is exact: "422 " with its trailing space is a plain refusal.
    void internetPass()
    {
        check<KTInternetPassAnswer>(
            {
                {"granted", R"({"status":200,"mags":"ok"})", Outcome::Done, "ok"},
                {"one is running", R"({"status":"429","mags":"ok"})", Outcome::Done, "ok"},
                {"session over", R"({"status":422,"mags":"ok"})", Outcome::Expired, "ok"},
                {"session over as text", R"({"status":"422","mags":"ok"})", Outcome::Expired, "ok"},
                {"not quite 422", R"({"status":"422 ","mags":"ok"})", Outcome::Refused, "ok"},
                {"refused", R"({"status":500})", Outcome::Refused, "(null)"},
                {"not a dictionary", R"([])", Outcome::Ignored, ""},
            },
            [](const Row&, const KTInternetPassAnswer&) {});
        // With 61 as second argument the limit lies between 299, where a pass is needed, and 300,
        // where it is not. With 45 none is needed even at 0.
        QVERIFY(KTInternetPassAnswer::needed(299, 61));
        QVERIFY(!KTInternetPassAnswer::needed(300, 61));
        QVERIFY(!KTInternetPassAnswer::needed(0, 45));
    }

    // Success takes the number 0 or the text "0". 0.5 must not be cut down to 0, and a reply
    // without a Result is refused as well. An absent msg reads "(null)" and a null one "<null>".
    void orderAnswer()
    {
        using KTStatusTexts::indentHttpType;
        check<KTOrderAnswer>(
            {
                {"done", R"({"Result":0,"msg":"ok"})", Outcome::Done, "ok"},
                {"done as text", R"({"Result":"0"})", Outcome::Done, "(null)"},
                {"session over", R"({"Result":-2,"msg":"过期"})", Outcome::Expired, "过期"},
                {"too many unpaid", R"({"Result":-4005})", Outcome::Refused, "(null)"},
                {"null message", R"({"Result":3,"msg":null})", Outcome::Refused, "<null>"},
                {"no code", R"({"msg":"?"})", Outcome::Refused, "?"},
                {"a fraction is no success", R"({"Result":0.5})", Outcome::Refused, "(null)"},
                {"not a dictionary", R"([0])", Outcome::Ignored, ""},
            },
            [](const Row& row, const KTOrderAnswer& answer) {
                const QByteArray name = row.name;
                // True only where msg is real text: the placeholders for an absent or null msg
                // still fill the notice but do not count as a message.
                QCOMPARE(answer.hasMessage, name == "done" || name == "session over" || name == "no code");
                QCOMPARE(answer.tooManyUnpaid(), name == "too many unpaid");
                const QString codeText = name == "done" || name == "done as text" ? indentHttpType(0)
                                         : name == "session over"                 ? indentHttpType(-2)
                                         : name == "too many unpaid"              ? indentHttpType(-4005)
                                         : name == "null message"                 ? indentHttpType(3)
                                                                                  : QString();
                QCOMPARE(answer.codeText(), codeText);
            });
    }

    // The package screen reads "Result" from its text (a missing one reads 0); the order
    // check wants a success with time. A failed check shows "msg", "mags" or the code's text.
    void expiry()
    {
        // readable is the loose reading of the package screen and confirmed the strict one of the
        // order check. "0x" reads as 0 by its leading digit and so is readable, but it is not
        // confirmed; nor is a success whose online_expires is 0.
        struct Case {
            const char* reply;
            bool readable;
            bool confirmed;
            QString notice;
        };
        const QString success = KTStatusTexts::indentHttpType(0);
        const QList<Case> cases = {
            {R"({"Result":0,"online_expires":1700003600})", true, true, success},
            {R"({"Result":0,"online_expires":0})", true, false, success},
            {R"({"online_expires":1700003600})", true, false, ""},
            {R"({"Result":"0x","online_expires":1})", true, false, ""},
            {R"({"Result":5,"msg":"m","mags":"g"})", false, false, "m"},
            {R"({"Result":5,"mags":"g"})", false, false, "g"},
            {R"({"Result":-2})", false, false, KTStatusTexts::indentHttpType(-2)},
            {R"([])", false, false, ""},
        };
        for (const Case& c : cases) {
            const KTExpiryAnswer answer = KTExpiryAnswer::read(json(c.reply));
            QVERIFY2(answer.readable == c.readable && answer.confirmed == c.confirmed, c.reply);
            QVERIFY2(answer.notice == c.notice, c.reply);
        }
    }

    void rechargeAmounts()
    {
        check<KTRechargeAmountsAnswer>(
            {
                {"sold", R"({"status":200,"objlist":{"feeset":[{},{}],"isp":"移动","area":"上海"}})",
                 Outcome::Done, ""},
                {"no area", R"({"status":200,"objlist":{"feeset":[],"isp":"移动","area":null}})",
                 Outcome::Done, ""},
                {"refused", R"({"status":400,"mags":"号码有误"})", Outcome::Refused, "号码有误"},
                {"not a dictionary", R"(["200"])", Outcome::Ignored, ""},
            },
            [](const Row& row, const KTRechargeAmountsAnswer& answer) {
                const bool sold = QByteArray(row.name) == "sold";
                QCOMPARE(answer.area, sold ? QStringLiteral("上海") : QString());
                QCOMPARE(answer.feeset.size(), sold ? 2 : 0);
                // Covers the "no area" row too: a null area must not cost isp its value.
                if (row.outcome == Outcome::Done)
                    QCOMPARE(answer.isp, QStringLiteral("移动"));
            });
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below for the
// test to link.
KT_TEST(TestKTShopAnswers)
#include "tst_KTShopAnswers.moc"
