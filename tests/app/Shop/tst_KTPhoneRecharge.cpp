/*
 * Drives the phone top-up screen with keystrokes, pastes, taps and direct calls, and checks what
 * it shows, stores and sends. Before each test a fresh environment with an API server, an order
 * server and a fake address book is set up; afterwards the screen and the process-wide settings
 * are undone. A test prepares server replies, stored history, user name or address book first,
 * because opening the screen already reads some of them. It then opens the screen, acts on it, and
 * waits for the answers before checking. The table-driven tests take their cases from the matching
 * _data slot.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTAnimationView.h"
#include "Common/KTUtility.h"
#include "Shop/KTPhoneRecharge.h"
#include "Shop/KTRechargeRecord.h"
#include "kit/core/Log.h"
#include "kit/device/AddressBook.h"
#include "kit/device/DeviceInfo.h"
#include "kit/pay/WeChatPay.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Toast.h"
#include "support/CommerceEnvironment.h"
#include "support/TestRegistry.h"
#include "support/fixtures/CommerceFixtures.h"
#include "support/fixtures/RechargeFixtures.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QTest>

using namespace kt::test;
using Entry = KTRechargeHistory::Entry;
using Entries = QList<Entry>;

// Lets a list of entries travel through QVariant, which QTest::addColumn and QFETCH need for the
// history columns.
Q_DECLARE_METATYPE(Entries)

namespace {

// Has to be 13912345678: fieldRules() types those digits literally, and addressBook() expects
// "+86-139-1234-5678" to clean up to this value.
const QString kNumber = QString::fromLatin1(fixtures::kRechargeNumber);
const QString kOwn = QString::fromLatin1(CommerceEnvironment::kOwnNumber);

// Builds a successful lookup reply. The status is text here, while absentValuesAreSentEmpty()
// sends the number 200; the screen has to accept both.
QJsonObject feesetReply(const QJsonArray& offers, const QString& area, const QString& isp)
{
    return {{"status", "200"}, {"objlist", QJsonObject{{"feeset", offers}, {"area", area}, {"isp", isp}}}};
}

// Writes entries in the form the screen keeps in the user defaults, so a test can plant a history
// before opening. storedEntries() reads the same two keys back, and the two must stay in step.
QJsonArray stored(const Entries& entries)
{
    QJsonArray list;
    for (const Entry& e : entries)
        list.append(QJsonObject{{"kKTPhoneRechargeMobile", e.mobile}, {"kKTPhoneRechargeName", e.name}});
    return list;
}

// Reads the saved history straight from the user defaults, not from the screen, so saving is
// checked apart from display. When nothing was saved the result is an empty list.
Entries storedEntries()
{
    Entries entries;
    for (const QJsonValue& v : KTUtility::getUserDefaults("kKTPhoneRechargeHistoryRecord").toArray())
        entries.append({v["kKTPhoneRechargeMobile"].toString(), v["kKTPhoneRechargeName"].toString()});
    return entries;
}

}  // namespace

class TestKTPhoneRecharge : public QObject {
    Q_OBJECT
    std::unique_ptr<CommerceEnvironment> env;
    // Shared with the address book provider, so a test can change the permission and the people,
    // or read the request count, after init() has installed it.
    std::shared_ptr<kit::FakeAddressBook> book;
    // Turns null by itself when the screen is deleted. That lets a test delete and reopen the
    // screen, and lets cleanup() delete it again even if a test never opened one.
    QPointer<KTPhoneRecharge> screen;
    const QString feeset = CommerceEnvironment::api("getMobileFeeset");
    const QString addorder = CommerceEnvironment::order("recharge/addorder");

    // Puts the screen on top of a plain root controller, so it is reached by a push, then waits
    // until its opening work has settled. Replies, defaults and address book settings for the
    // opening must be in place before this call.
    void open()
    {
        screen = new KTPhoneRecharge;
        env->showInNavigation(new kit::ViewController);
        env->push(screen);
        answered();
    }
    // Keeps settling the environment until the outstanding answers are in, then settles once more
    // so that what they set off is finished too. A failing QVERIFY in here marks the test as
    // failed but returns only from this helper.
    void answered()
    {
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        env->settle();
    }
    kit::TextField* field() { return screen->phoneText(); }
    // Sends one key event per character to the inner editor, so the field's rules run after each
    // digit as they would for a user.
    void type(const QString& keys) { QTest::keyClicks(field()->editor(), keys); }
    // Inserts the text as a single change, unlike type(), so a rule that judges the resulting
    // length sees all the characters at once.
    void paste(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text);
        field()->editor()->paste();
    }
    // True only when every amount button is disabled. Its negation therefore says that at least
    // one is enabled, not that all are.
    bool gridIdle()
    {
        for (int k = 0; k < KTRechargeAmount::kSlotCount; ++k)
            if (screen->amountView()->button(k)->isEnabled())
                return false;
        return true;
    }
    // Collects the texts of the alerts at any depth below the view. Comparing the whole list also
    // catches a notice shown twice or one too many.
    QStringList noticesOn(QWidget* view)
    {
        QStringList texts;
        for (KTAlertView* alert : view->findChildren<KTAlertView*>())
            texts << alert->remindercontentText()->text();
        return texts;
    }
    // A session that holds no user name (the session store takes no empty one).
    static void dropUserName() { KTUtility::removeObjectForKey("kKTAccessNetInfoUserName"); }
    // Builds a complete set of overrides, so the environment's bundle version is filled in beside
    // the system version under test. Call it before open(), since the permission dialog raised
    // there depends on the version.
    void setSystemVersion(const QString& version)
    {
        kit::DeviceInfo::Overrides device;
        device.bundleVersion = QString::fromLatin1(CommerceEnvironment::kBundleVersion);
        device.systemVersion = version;
        kit::DeviceInfo::setOverrides(device);
    }

private slots:
    // The environment comes first because the fixtures are installed on its two servers.
    void init()
    {
        env = std::make_unique<CommerceEnvironment>();
        fixtures::installRechargeApiFixtures(env->apiServer);
        fixtures::installRechargeOrderFixtures(env->orderServer);
        book = std::make_shared<kit::FakeAddressBook>();
        kit::AddressBook::setProvider(book);
    }
    // The screen goes before the environment whose window and navigation it was shown in. The
    // provider and the settings switch are static and would otherwise carry over into the next
    // test.
    void cleanup()
    {
        delete screen;
        kit::AddressBook::setProvider(nullptr);
        kit::Application::setCanOpenSettings(false);
        env.reset();
    }

    void screenAtStart()
    {
        open();
        QCOMPARE(screen->title(), QString("话费充值"));
        QCOMPARE(screen->navigationItem()->rightBarButtonItem()->title(), QString("充值记录"));
        QCOMPARE(field()->placeholder(), QString("请输入充值的手机号码"));
        QCOMPARE(screen->rechargeLabel()->text(), QString("充话费"));
        QVERIFY(screen->historyRecord()->isHidden());
        QVERIFY(gridIdle());
        // The list starts 52 below the top and is 568 - 52 - 64 = 452 high.
        QCOMPARE(screen->historyRecord()->frame(), QRectF(0, 52, 320, 568 - 52 - 64));
        // Opening the screen asks for the address book once, without any tap.
        QCOMPARE(book->accessRequests, 1);
        // The right item opens the records.
        screen->onClickRightButtonItem();
        // Moves time on so that the push has finished before the top controller is read.
        env->advance(0.5);
        QVERIFY(qobject_cast<KTRechargeRecord*>(env->nav->topViewController()));
    }

    void fieldRules()
    {
        open();
        field()->becomeFirstResponder();
        type("1");
        QVERIFY(!screen->historyRecord()->isHidden());  // the bound-number row at least
        type("391234567");
        // Ten digits are in the field by now, and none of them has caused a request.
        QCOMPARE(env->apiServer.requests(feeset).size(), 0);
        QVERIFY(field()->isFirstResponder());
        // The 11th digit closes the keyboard, hides the history and looks the number up.
        type("8");
        QVERIFY(!field()->isFirstResponder());
        QVERIFY(screen->historyRecord()->isHidden());
        answered();
        const RecordedRequest asked = env->apiServer.requests(feeset).first();
        QCOMPARE(asked.queryValue("phonenum"), kNumber);
        QCOMPARE(asked.queryValue("chan"), QString(CommerceEnvironment::kChannel));
        // The number, a blank and the operator, the operator's part in light grey.
        QCOMPARE(field()->text(), kNumber + " (中国移动)");
        const kit::AttributedText text = field()->attributedText();
        QCOMPARE(text.ranges().size(), 1);
        // Eleven digits and the blank fill positions 0 to 11, so the grey part starts at 12. Its
        // length is 6: two brackets and the four characters of the operator.
        QCOMPARE(text.ranges().first().start, 12);
        QCOMPARE(text.ranges().first().length, 6);
        QCOMPARE(*text.ranges().first().color, kit::Color::lightGray());
        // The number to charge is kept without the operator text that the field now shows.
        QCOMPARE(screen->rechargeNumber(), kNumber);
        QCOMPARE(screen->mobileRegion(), QString("广东广州"));
        QVERIFY(!gridIdle());

        // Tapping into the field drops the operator.
        field()->becomeFirstResponder();
        QCOMPARE(field()->text(), kNumber);
        QCOMPARE(field()->textColor(), kit::Color::darkGray());
        QVERIFY(field()->attributedText().ranges().isEmpty());
        // A 12th digit is refused; deleting is always taken and idles the grid.
        field()->editor()->end(false);
        type("9");
        QCOMPARE(field()->text(), kNumber);
        QTest::keyClick(field()->editor(), Qt::Key_Backspace);
        QCOMPARE(field()->text(), kNumber.left(10));
        QVERIFY(gridIdle());
        QVERIFY(!screen->historyRecord()->isHidden());
        // A paste that would make 12 characters is refused whole; one that fits is taken.
        field()->setText(QString());
        paste("139123456789");
        QCOMPARE(field()->text(), QString());
        paste(kNumber);
        QCOMPARE(field()->text(), kNumber);
        answered();
        // One lookup came from typing and one from the accepted paste. The refused digit, the
        // deletion and the refused paste sent nothing.
        QCOMPARE(env->apiServer.requests(feeset).size(), 2);
        // Emptied: the history goes.
        field()->becomeFirstResponder();
        field()->editor()->selectAll();
        QTest::keyClick(field()->editor(), Qt::Key_Backspace);
        QCOMPARE(field()->text(), QString());
        QVERIFY(screen->historyRecord()->isHidden());
    }

    // A notice is an alert carrying the server's own "mags" text, a toast is the screen's network
    // message. Replies that cannot be read as a dictionary give neither.
    void lookupAnswers_data()
    {
        QTest::addColumn<QString>("kind");  // json, text or drop
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::newRow("other status")
            << "json" << QJsonValue(QJsonObject{{"status", 405}, {"mags", "签名非法"}}) << "签名非法"
            << "";
        // The status has to match as a whole: "200abc" begins with 200 but still counts as a
        // refusal.
        QTest::newRow("status as other text")
            << "json" << QJsonValue(QJsonObject{{"status", "200abc"}, {"mags", "x"}}) << "x"
            << "";
        QTest::newRow("not a dictionary") << "json" << QJsonValue(QJsonArray{1, 2}) << ""
                                          << "";
        QTest::newRow("not JSON") << "text" << QJsonValue() << ""
                                  << "";
        QTest::newRow("transport failure") << "drop" << QJsonValue() << ""
                                           << "网络不太顺畅哦~";
    }
    void lookupAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        // Replaces the fixture's successful reply before any number is typed. A kind other than
        // "json" or "text" drops the connection.
        env->apiServer.on(feeset, kind == "json"   ? Reply::json(reply)
                                  : kind == "text" ? Reply::text("<html>busy</html>")
                                                   : Reply::drop());
        open();
        type(kNumber);
        answered();
        // Field, grid and number as they were.
        QCOMPARE(field()->text(), kNumber);
        QVERIFY(gridIdle());
        // Still empty, because only a successful answer sets the number to charge.
        QCOMPARE(screen->rechargeNumber(), QString());
        // An empty column stands for no alert at all, so it becomes an empty list and not a list
        // holding an empty text.
        QCOMPARE(noticesOn(screen->backgroundView()), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->toasts(screen->backgroundView()), toast.isEmpty() ? QStringList() : QStringList{toast});
    }

    // Only the latest lookup speaks: an earlier number's late answer or failure says nothing.
    void aLateAnswerForAnEarlierNumberIsDropped_data()
    {
        QTest::addColumn<Reply>("late");
        QTest::newRow("answer") << Reply::json(feesetReply(
            QJsonArray{QJsonObject{{"price_original", 300}, {"price_discount", 1}, {"id", "old"}}}, "北京",
            "中国电信"));
        // A failure that arrives late must not raise the network toast either, which the last
        // check of the test covers.
        QTest::newRow("failure") << Reply::withStatus(500);
    }
    void aLateAnswerForAnEarlierNumberIsDropped()
    {
        QFETCH(Reply, late);
        const QString other = "13612345678";
        // The first request takes this reply and is held back; the next one gets the standing
        // reply set below.
        env->apiServer.once(feeset, Reply::hold(late));
        env->apiServer.on(
            feeset,
            Reply::json(feesetReply(
                QJsonArray{QJsonObject{{"price_original", 50}, {"price_discount", 49}, {"id", "new"}}},
                "上海", "中国联通")));
        open();
        type(kNumber);
        // The first request must have reached the server before the second number is typed,
        // otherwise the held reply could go to the wrong lookup.
        QCOMPARE(env->apiServer.waitForRequest(feeset, 1).path, feeset);
        field()->becomeFirstResponder();
        // The 11th digit closed the keyboard, so the field is focused again, and selecting
        // everything makes the new digits replace the old number.
        field()->editor()->selectAll();
        type(other);
        answered();
        QCOMPARE(field()->text(), other + " (中国联通)");
        env->apiServer.release(feeset);
        answered();
        QCOMPARE(field()->text(), other + " (中国联通)");
        QCOMPARE(screen->mobileRegion(), QString("上海"));
        QCOMPARE(screen->rechargeNumber(), other);
        // The offer of 50 enables slot 2. Slot 5, where the old answer's offer of 300 would go,
        // has to stay disabled.
        QVERIFY(screen->amountView()->button(2)->isEnabled());
        QVERIFY(!screen->amountView()->button(5)->isEnabled());
        QVERIFY(env->toasts(screen->backgroundView()).isEmpty());
    }

    // The history after one step, from a stored list and an account.
    void history_data()
    {
        QTest::addColumn<Entries>("before");
        QTest::addColumn<QString>("user");  // "<nil>" for no user name
        QTest::addColumn<QString>("step");  // "order:<number>", "clear" or "load"
        QTest::addColumn<Entries>("shown");
        QTest::addColumn<Entries>("saved");  // empty: the stored list is unchanged
        // The address book is empty in this test, so each recorded number gets the "not in the
        // address book" name.
        const Entry bound{kOwn, "绑定号"}, clear{"清空记录", ""}, a{"13912345678", "不在通讯录中"},
            b{"13612345678", "不在通讯录中"};
        QTest::newRow("first order") << Entries{} << kOwn << "order:13912345678" << Entries{bound, a, clear}
                                     << Entries{bound, a, clear};
        // The user's own number already has the bound row, so ordering for it adds no second
        // entry.
        QTest::newRow("own number") << Entries{bound, a, clear} << kOwn << "order:" + kOwn
                                    << Entries{bound, a, clear} << Entries{};
        QTest::newRow("second number") << Entries{bound, a, clear} << kOwn << "order:13612345678"
                                       << Entries{bound, b, a, clear} << Entries{bound, b, a, clear};
        // With b before a, an order for a removes its old place and puts it right behind the bound
        // row: bound, a, b, clear.
        QTest::newRow("a repeat moves up") << Entries{bound, b, a, clear} << kOwn << "order:13912345678"
                                           << Entries{bound, a, b, clear} << Entries{bound, a, b, clear};
        QTest::newRow("clear row") << Entries{bound, b, a, clear} << kOwn << "clear" << Entries{bound}
                                   << Entries{bound};
        // The clear row comes back together with the first number recorded after clearing.
        QTest::newRow("after a clear") << Entries{bound} << kOwn << "order:13612345678"
                                       << Entries{bound, b, clear} << Entries{bound, b, clear};
        const Entry oldBound{"13000000000", "绑定号"};
        // Loading does not save: the stored list stays as it was.
        QTest::newRow("changed account")
            << Entries{oldBound, a, clear} << kOwn << "load" << Entries{bound, a, clear} << Entries{};
        // The bound row is kept even without a user name, with an empty number.
        QTest::newRow("no user name")
            << Entries{} << "<nil>"
            << "order:13912345678" << Entries{{"", "绑定号"}, a, clear} << Entries{{"", "绑定号"}, a, clear};
    }
    void history()
    {
        QFETCH(Entries, before);
        QFETCH(QString, user);
        QFETCH(QString, step);
        QFETCH(Entries, shown);
        QFETCH(Entries, saved);
        // With an empty list nothing is written, so those rows start from defaults that lack the
        // key altogether.
        if (!before.isEmpty())
            KTUtility::setUserDefaults(stored(before), "kKTPhoneRechargeHistoryRecord");
        // The account has to be settled before open(), because the bound row is brought up to date
        // while the screen loads.
        if (user == "<nil>")
            dropUserName();
        else
            KTAccessNetInfo::shareKTAccessNetInfo().setUsername(user);
        open();
        if (step.startsWith("order:")) {
            screen->settingHistoryRecord(step.mid(6));
        } else if (step == "clear") {
            // The clear row is the last one, so a row with this step needs a starting list that
            // ends with it. For four entries the index is 3.
            screen->didSelectRowAtIndexPath(screen->historyRecord(), {0, int(before.size()) - 1});
        }
        QCOMPARE(screen->recordData(), shown);
        // An empty "saved" column means that the step must leave the stored list exactly as it
        // was.
        QCOMPARE(storedEntries(), saved.isEmpty() ? before : saved);
        // The table lists every entry; the clear row in red.
        QCOMPARE(screen->numberOfRowsInSection(screen->historyRecord(), 0), int(shown.size()));
        for (int row = 0; row < shown.size(); ++row) {
            kit::TableViewCell* cell = screen->cellForRowAtIndexPath(screen->historyRecord(), {0, row});
            QCOMPARE(cell->textLabel()->text(), shown[row].mobile);
            QCOMPARE(cell->detailTextLabel()->text(), shown[row].name);
            QCOMPARE(cell->textLabel()->textColor(),
                     shown[row].mobile == "清空记录" ? kit::Color::red() : kit::Color::black());
        }
    }

    void pickingAHistoryRow()
    {
        KTUtility::setUserDefaults(stored({{kOwn, "绑定号"}, {kNumber, "张三"}, {"清空记录", ""}}),
                                   "kKTPhoneRechargeHistoryRecord");
        open();
        type("1");
        QVERIFY(!screen->historyRecord()->isHidden());
        // Row 1 is the recorded number. Picking it fills the field and starts the same lookup as
        // typing all its digits.
        screen->didSelectRowAtIndexPath(screen->historyRecord(), {0, 1});
        QVERIFY(screen->historyRecord()->isHidden());
        answered();
        QCOMPARE(env->apiServer.requests(feeset).last().queryValue("phonenum"), kNumber);
        QCOMPARE(field()->text(), kNumber + " (中国移动)");
        // The bound-number row of an account without a user name empties the field.
        dropUserName();
        // A new screen is needed because the bound row is worked out on loading. The stored
        // history stays, only its first row now has an empty number.
        delete screen;
        open();
        screen->didSelectRowAtIndexPath(screen->historyRecord(), {0, 0});
        QCOMPARE(field()->text(), QString());
        answered();
        // Still the one lookup from row 1: an emptied field asks the server nothing.
        QCOMPARE(env->apiServer.requests(feeset).size(), 1);
    }

    void machValidateMobile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cleaned");
        // The "+86" and the dashes go, but the ordinary space after the prefix stays and leads the
        // result.
        QTest::newRow("dashes") << "+86 138-0013-8000"
                                << " 13800138000";
        QTest::newRow("+86 and dashes") << "+86-138-0013-8000"
                                        << "13800138000";
        // No-break spaces are removed, unlike the ordinary spaces in the row further down.
        QTest::newRow("no-break spaces") << QString("+86\u00A0138\u00A00013\u00A08000") << "13800138000";
        // The half-width brackets, the 86 and the closing full-width bracket go, while the opening
        // full-width bracket stays.
        QTest::newRow("brackets") << QString("(86)138（0013）8000") << "138（00138000";
        QTest::newRow("ordinary spaces stay") << "+86 138 0013 8000"
                                              << " 138 0013 8000";
        QTest::newRow("bare") << "13800138000"
                              << "13800138000";
        // Shorter than the two-digit prefix, so it checks that looking for the prefix copes with
        // such a text.
        QTest::newRow("short") << "8"
                               << "8";
        QTest::newRow("just 86") << "86"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    // The function is static, so no screen is opened here.
    void machValidateMobile()
    {
        QFETCH(QString, value);
        QFETCH(QString, cleaned);
        QCOMPARE(KTPhoneRecharge::machValidateMobile(value), cleaned);
    }

    // The tag tells the two permission dialogs apart: 8000 also offers a way to the settings,
    // 12345 only has a button to dismiss it. The granted case raises no dialog and does not use
    // its tag.
    void addressBook_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("dialogTag");
        QTest::newRow("granted") << true << "12.1" << 0;
        QTest::newRow("refused on 12") << false << "12.1" << 8000;
        QTest::newRow("refused on 7") << false << "7.1" << 12345;
    }
    void addressBook()
    {
        QFETCH(bool, granted);
        QFETCH(QString, system);
        QFETCH(int, dialogTag);
        setSystemVersion(system);
        book->granted = granted;
        // Given name comes before family name here, yet the screen shows "张三". Of the three
        // numbers the second keeps its ordinary spaces after cleaning, is 14 characters long and
        // is not listed; "12345" is left out as well. A person without a name stays, with an empty
        // name.
        book->people = QList<kit::AddressBookPerson>{
            {"三", "张", {"+86-139-1234-5678", "+86 136 1234 5678", "136\u00A01234\u00A05670"}},
            {"", "", {"13700000000"}},
            {"Li", "", {"12345"}},
        };
        open();
        if (granted) {
            QCOMPARE(screen->phoneBooks(),
                     (Entries{{kNumber, "张三"}, {"13612345670", "张三"}, {"13700000000", ""}}));
            QVERIFY(env->dialogs().isEmpty());
            screen->settingHistoryRecord(kNumber);
            screen->settingHistoryRecord("13612345678");
            // The later order took index 1 and pushed this number to index 2. Its name comes from
            // the address book read on opening.
            QCOMPARE(screen->recordData().at(2), (Entry{kNumber, "张三"}));
            // The same digits do occur in the address book, but in the spaced form that was not
            // listed, so no name is found.
            QCOMPARE(screen->recordData().at(1), (Entry{"13612345678", "不在通讯录中"}));
            return;
        }
        QVERIFY(screen->phoneBooks().isEmpty());
        const auto dialogs = env->dialogs();
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first(), (QPair<int, QString>{dialogTag, "请开启访问通讯录的权限。"}));
        KTAlertView* dialog = env->dialog(dialogTag);
        QCOMPARE(dialog->alertViewTitle()->text(), QString("温馨提示"));
        QCOMPARE(dialog->cancelButton()->titleForState(kit::ControlStateNormal), QString("我知道了"));
        // The counter is static, so the checks below compare against its value at this point
        // instead of zero.
        const int before = kit::Application::openSettingsRequests();
        if (dialogTag == 8000) {
            QCOMPARE(dialog->confirmButton()->titleForState(kit::ControlStateNormal), QString("前往"));
            // "前往" opens the settings only when the system can.
            tap(dialog->confirmButton());
            // The system cannot open the settings yet, so the button just closes the dialog.
            QCOMPARE(kit::Application::openSettingsRequests(), before);
            env->settle();
            QVERIFY(env->dialogs().isEmpty());
            // Asks for the address book again, which raises the dialog a second time for the case
            // where the settings can be opened.
            screen->entryPhoneBook();
            env->settle();
            kit::Application::setCanOpenSettings(true);
            tap(env->dialog(8000)->confirmButton());
            QCOMPARE(kit::Application::openSettingsRequests(), before + 1);
        } else {
            QCOMPARE(dialog->findChildren<kit::Button*>().size(), 1);
            tap(dialog->cancelButton());
            QCOMPARE(kit::Application::openSettingsRequests(), before);
        }
        env->settle();
        QVERIFY(env->dialogs().isEmpty());
    }

    // Picking an amount opens the pop-up with it; paying sends the order.
    void ordering()
    {
        open();
        type(kNumber);
        answered();
        // Slot 1 holds the offer of 30, whose id m30 and sale price 29.8 have to pass through the
        // pop-up into the order unchanged.
        tap(screen->amountView()->button(1));
        KTSelectPayTypeView* pop = screen->popViewIfMade();
        QVERIFY(pop && pop->parentWidget());
        QCOMPARE(pop->contentLabel()->text(), "为" + kNumber + "充值30话费");
        QCOMPARE(pop->goodID(), QString("m30"));
        QCOMPARE(pop->discountPrice(), QString("29.8"));
        tap(pop->uniconPayBtn());
        tap(pop->goPayBtn());
        answered();
        const RecordedRequest order = env->orderServer.requests(addorder).first();
        // The order carries the bare number although the field shows the operator behind it.
        QCOMPARE(order.formValue("target_mobile"), kNumber);
        QCOMPARE(order.formValue("goods_id"), QString("m30"));
        QCOMPARE(order.formValue("original_price"), QString("30"));
        QCOMPARE(order.formValue("discount_price"), QString("29.8"));
        QCOMPARE(order.formValue("paymode"), QString("unionpay"));
        QCOMPARE(order.formValue("mobile_region"), QString("广东广州"));
        QCOMPARE(order.formValue("token"), QString(CommerceEnvironment::kToken));
        QCOMPARE(screen->popViewIfMade(), pop);  // kept for the next amount
    }

    // An offer without an id or sale price, and a number without a region: shown as the
    // platform writes them, sent as "".
    void absentValuesAreSentEmpty()
    {
        // Only the original price is given, as text. It still has to place the offer in slot 2,
        // like the number 50 does elsewhere.
        env->apiServer.on(
            feeset,
            Reply::json(QJsonObject{
                {"status", 200},
                {"objlist", QJsonObject{{"feeset", QJsonArray{QJsonObject{{"price_original", "50"}}}}}}}));
        open();
        type(kNumber);
        answered();
        // The outer brackets are the field's own; the inner "(null)" is the missing operator
        // written out.
        QCOMPARE(field()->text(), kNumber + " ((null))");
        QCOMPARE(screen->amountView()->priceLabel(2)->text(), QString("售价(null)元"));
        tap(screen->amountView()->button(2));
        tap(screen->popViewIfMade()->goPayBtn());
        answered();
        const RecordedRequest order = env->orderServer.requests(addorder).first();
        QCOMPARE(order.formValue("goods_id"), QString(""));
        QCOMPARE(order.formValue("discount_price"), QString(""));
        QCOMPARE(order.formValue("mobile_region"), QString(""));
        // Looks through the whole body, so the display text cannot slip into a form field that is
        // not checked by name.
        QVERIFY(!order.body.contains("(null)"));
    }

    // Only an order the server accepted is recorded in the history, even when the payment that
    // follows fails.
    void orderAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("recorded");
        QJsonObject ok = fixtures::shopPayData();
        ok.insert("Result", "0");
        ok.insert("ord_id", 3001);
        // No wallet: the payment starts, and Alipay says it failed.
        QTest::newRow("Result \"0\"") << "json" << QJsonValue(ok) << "订单支付失败"
                                      << "" << true;
        QTest::newRow("another code")
            << "json" << QJsonValue(QJsonObject{{"Result", -3003}, {"msg", "商品已下架"}}) << "商品已下架"
            << "" << false;
        // A missing "Result" must not be taken for 0: the order counts as refused and the server's
        // message is shown.
        QTest::newRow("no Result") << "json" << QJsonValue(QJsonObject{{"msg", "?"}}) << "?"
                                   << "" << false;
        QTest::newRow("not a dictionary") << "json" << QJsonValue(QJsonArray{}) << ""
                                          << "" << false;
        QTest::newRow("transport failure") << "drop" << QJsonValue() << ""
                                           << "网络不太顺畅哦~" << false;
    }
    void orderAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(bool, recorded);
        env->orderServer.on(addorder, kind == "json" ? Reply::json(reply) : Reply::drop());
        // What the history held when the payment started (the dispatch logs its pay mode).
        std::optional<int> historyAtPayment;
        kit::Log::setSink([&historyAtPayment](const QString& line) {
            if (line.contains("支付方式"))
                historyAtPayment = int(storedEntries().size());
        });
        open();
        type(kNumber);
        answered();
        tap(screen->amountView()->button(0));
        tap(screen->popViewIfMade()->goPayBtn());
        answered();
        // The sink refers to a local variable and a failing check returns at once, so it is
        // removed before the checks begin.
        kit::Log::setSink(nullptr);
        QCOMPARE(historyAtPayment.has_value(), recorded);
        if (recorded) {
            QCOMPARE(*historyAtPayment, 0);  // the payment started before the number was recorded
            // The number is recorded between the bound row and the clear row, under the fallback
            // name since the address book is empty.
            QCOMPARE(storedEntries(),
                     (Entries{{kOwn, "绑定号"}, {kNumber, "不在通讯录中"}, {"清空记录", ""}}));
        } else {
            QVERIFY(storedEntries().isEmpty());
        }
        QCOMPARE(noticesOn(screen->backgroundView()), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->toasts(screen->backgroundView()), toast.isEmpty() ? QStringList() : QStringList{toast});
        // The loading view is gone on every outcome.
        for (KTAnimationView* loading : env->window->findChildren<KTAnimationView*>())
            QVERIFY(!loading->isVisible());
    }
};

// Registers the class with the test runner. The moc include after it is needed because a class
// with Q_OBJECT is defined in this source file and not in a header.
KT_TEST(TestKTPhoneRecharge)
#include "tst_KTPhoneRecharge.moc"
