/*
 * Drives the feedback screen from typing to the server's answer, and checks the about page and the
 * agreement it opens. Text reaches the box by three routes: set directly, through the type helper
 * that imitates the delegate call and the notice, or as real key and input-method events.
 * Submitting posts a form to the community server, whose scripted reply decides the notice,
 * whether the screen is popped, and whether the submit item comes back. Delayed effects run on the
 * environment's virtual clock.
 */
#include "Common/KTAccessNetInfo.h"
#include "Common/KTAnimationView.h"
#include "UserCenter/KTAboutWe.h"
#include "UserCenter/KTAdviceFeedback.h"
#include "UserCenter/KTContactRows.h"
#include "UserCenter/KTExceptions.h"
#include "UserCentreEnvironment.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/UrlOpener.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTest>

using namespace kt::test;

// Feedback, and the pages beside it that share the contact rows: about and the agreement.
class TestKTAdviceFeedback : public QObject {
    Q_OBJECT
    std::unique_ptr<UserCentreEnvironment> env;
    // A QPointer turns null when the screen is deleted, so it can still be compared after the
    // screen has been popped.
    QPointer<KTAdviceFeedback> screen;
    const QString feedback = "/Interfaces/Appv27/feedback";

    void open()
    {
        env->showInNavigation(new kit::ViewController);
        screen = new KTAdviceFeedback;
        env->push(screen);
    }
    kit::Button* topic(int index)
    {
        return screen->adviceButtonBackGroundView()->findChildren<kit::Button*>().at(index);
    }
    // What a user typing or pasting does: the change, then the text-change notice.
    void type(const QString& text)
    {
        kit::TextView* box = screen->adviceFeedback();
        // The range starts at the current length and covers nothing, so the text is added at the
        // end. If the screen refuses, neither the change nor the notice takes place.
        if (!screen->shouldChangeTextInRange(box, {int(box->text().size()), 0}, text))
            return;
        box->setText(box->text() + text);
        kit::NotificationCenter::defaultCenter().post(kit::UITextViewTextDidChangeNotification, box);
    }
    void beginEditing() { screen->textViewDidBeginEditing(screen->adviceFeedback()); }
    QString text() { return screen->adviceFeedback()->text(); }
    QString counter() { return screen->wordCountLable()->text(); }

private slots:
    void init() { env = std::make_unique<UserCentreEnvironment>(); }
    void cleanup()
    {
        // The input language and the URL opener are shared between tests, and typingRules ends
        // with the emoji keyboard still on, so they are put back here.
        kit::setPrimaryInputLanguage(QString());
        kit::UrlOpener::setHandler(nullptr);
        kit::UrlOpener::clearOpened();
        env.reset();
    }

    void topicsAndCounter()
    {
        open();
        // The placeholder is ordinary text in the box, yet the counter stays at 0. The first topic
        // replaces it, while later topics are appended.
        QCOMPARE(text(), KTAdviceFeedback::kPlaceholder);
        QCOMPARE(counter(), QString("0/200"));
        QCOMPARE(topic(0)->tag(), 3200);
        topic(0)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(text(), QString("#怎么交费#"));
        QCOMPARE(counter(), QString("6/200"));
        topic(4)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        topic(4)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(text(), QString("#怎么交费##网速太慢##网速太慢#"));
        // At 194 units a four-letter topic fits, a six-letter one does not.
        screen->adviceFeedback()->setText(QString(194, u'a'));
        // A topic also brings its two # marks, so six letters need 8 units and 194 + 8 = 202 is
        // refused whole, while four letters need 6 and reach 200 exactly. The refused topic goes
        // first so that both start from 194.
        topic(1)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(text().size(), 194);
        topic(0)->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QCOMPARE(text().size(), 200);
        QCOMPARE(counter(), QString("200/200"));
    }

    void typingRules()
    {
        open();
        beginEditing();
        QCOMPARE(text(), QString());
        // A paste of 250 keeps 200.
        type(QString(250, u'x'));
        QCOMPARE(text().size(), 200);
        QCOMPARE(counter(), QString("200/200"));
        // A cut through a surrogate pair keeps 199.
        screen->adviceFeedback()->setText(QString(199, u'x'));
        // The emoji takes two UTF-16 units, so 199 + 2 = 201 is over the limit. Cutting at 200
        // would leave half a pair behind, so the whole character is dropped.
        type(QStringLiteral("😀"));
        QCOMPARE(text().size(), 199);
        QCOMPARE(counter(), QString("199/200"));
        // Return sends (here: the empty-text check) and inserts nothing.
        screen->adviceFeedback()->setText("ab");
        // A lone line break counts as the Return key and is refused, whereas a line break inside a
        // longer text is accepted as a paste.
        QVERIFY(!screen->shouldChangeTextInRange(screen->adviceFeedback(), {2, 0}, "\n"));
        QCOMPARE(text(), QString("ab"));
        QVERIFY(screen->shouldChangeTextInRange(screen->adviceFeedback(), {2, 0}, "a\nb"));
        // The emoji keyboard changes nothing, deleting included.
        kit::setPrimaryInputLanguage("emoji");
        QVERIFY(!screen->shouldChangeTextInRange(screen->adviceFeedback(), {1, 1}, ""));
    }

    // Typed through the view itself: with the emoji keyboard up no key changes the text,
    // a commit of the input method neither; back on another keyboard, keys work again.
    void emojiKeyboardChangesNothing()
    {
        open();
        kit::TextView* box = screen->adviceFeedback();
        box->becomeFirstResponder();
        // Giving the box the focus has removed the placeholder, otherwise the letters would stand
        // beside it.
        QTest::keyClicks(box->editor(), "ab");
        QCOMPARE(text(), QString("ab"));
        QCOMPARE(counter(), QString("2/200"));
        kit::setPrimaryInputLanguage("emoji");
        QCOMPARE(box->textInputMode().primaryLanguage, QString("emoji"));
        QTest::keyClicks(box->editor(), "cd");
        QTest::keyClick(box->editor(), Qt::Key_Backspace);
        // An input-method commit does not come as a key press, so it is sent separately to show
        // that this route is closed too.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("😀"));
        QCoreApplication::sendEvent(box->editor(), &commit);
        QCOMPARE(text(), QString("ab"));
        QCOMPARE(counter(), QString("2/200"));
        kit::setPrimaryInputLanguage("en");
        QTest::keyClick(box->editor(), Qt::Key_Backspace);
        QCOMPARE(text(), QString("a"));
        QCOMPARE(counter(), QString("1/200"));
    }

    // A notice of \"-\" stands for no notice at all. Rows with sent set to false never reach the
    // server, so their answer is unused, and itemEnabled is read only in rows that send and stay
    // on the screen.
    void sending_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("popped");
        QTest::addColumn<bool>("itemEnabled");
        const QJsonValue none;
        QTest::newRow("blank") << " \n " << none << false << "反馈意见不能为空" << false << true;
        QTest::newRow("placeholder") << KTAdviceFeedback::kPlaceholder << none << false << "反馈意见不能为空"
                                     << false << true;
        const QString thanks = "您的反馈信息已提交，谢谢您的宝贵意见！";
        // The surrounding spaces and the line break are there on purpose: the form must carry the
        // text exactly as typed, although a text of blanks alone is rejected.
        QTest::newRow("200") << " 网很慢 #网速太慢#\n"
                             << QJsonValue(QJsonObject{{"status", 200}}) << true << thanks << true << false;
        QTest::newRow("200 as text") << "x" << QJsonValue(QJsonObject{{"status", "200"}}) << true << thanks
                                     << true << false;
        QTest::newRow("416") << "x" << QJsonValue(QJsonObject{{"status", 416}, {"mags", "不显示"}}) << true
                             << "请重新一键上网" << false << true;
        // Nothing to say: a notice with no text is not shown.
        QTest::newRow("no status") << "x" << QJsonValue(QJsonObject{}) << true << "-" << false << true;
        QTest::newRow("999") << "x" << QJsonValue(QJsonObject{{"status", 999}}) << true << "-" << false
                             << true;
        QTest::newRow("not a dictionary") << "x" << QJsonValue(QJsonArray{}) << true << "-" << false << true;
    }
    void sending()
    {
        QFETCH(QString, typed);
        QFETCH(QJsonValue, answer);
        QFETCH(bool, sent);
        QFETCH(QString, notice);
        QFETCH(bool, popped);
        QFETCH(bool, itemEnabled);
        KTAccessNetInfo::shareKTAccessNetInfo().setRouter_mac("A1B2C3D4E5F6");
        env->communityServer.on(feedback, Reply::json(answer));
        open();
        screen->adviceFeedback()->setText(typed);
        screen->submitItem()->trigger();
        // The item is disabled at once, even when the text turns out to be empty, and the clock
        // has to move on before it can be used again.
        QVERIFY(!screen->submitItem()->isEnabled());
        if (!sent) {
            QCOMPARE(env->notices(), QStringList{notice});
            env->advance(2);
            QVERIFY(screen->submitItem()->isEnabled());
            QVERIFY(env->communityServer.requests(feedback).isEmpty());
            return;
        }
        const RecordedRequest request = env->communityServer.waitForRequest(feedback);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.formValue("content"), typed);
        QCOMPARE(request.formValue("type"), QString("1"));
        QCOMPARE(request.formValue("revisit"), QString("0"));
        QCOMPARE(request.formValue("userid"), QString(UserCentreEnvironment::kMe));
        QCOMPARE(request.formValue("telphone"), QString(CommerceEnvironment::kOwnNumber));
        QCOMPARE(request.formValue("chan"), QString(CommerceEnvironment::kChannel));
        QCOMPARE(request.formValue("X86_mac"), QString("A1B2C3D4E5F6"));
        QVERIFY(!request.formValue("sign").isEmpty());
        // The busy animation leaving the window is the sign that the answer has been handled.
        // Without this wait, the check for no notices could pass simply because it ran too early.
        QTRY_VERIFY(env->window->findChildren<KTAnimationView*>().isEmpty());
        if (notice == "-") {
            QVERIFY(env->notices().isEmpty());
            env->settle();
        } else {
            QTRY_COMPARE(env->notices(), QStringList{notice});
        }
        // Both outcomes are delayed: a success leaves the screen, and other answers enable the
        // item again. 2.5 seconds on the virtual clock cover either.
        env->advance(2.5);
        QCOMPARE(env->top() != screen.data(), popped);
        if (!popped)
            QCOMPARE(screen->submitItem()->isEnabled(), itemEnabled);
    }

    void failedTransfer()
    {
        env->communityServer.on(feedback, Reply::drop());
        open();
        screen->adviceFeedback()->setText("x");
        screen->submitItem()->trigger();
        // When the connection is dropped, a toast appears instead of a notice, the item is usable
        // without moving the clock, and the text is kept for another try.
        QTRY_COMPARE(env->toasts(), QStringList{"网络不太顺畅哦~"});
        QVERIFY(screen->submitItem()->isEnabled());
        QCOMPARE(text(), QString("x"));
    }

    void contactRowsDial()
    {
        open();
        kit::UrlOpener::setHandler([](const QUrl&) { return true; });
        kit::UrlOpener::clearOpened();
        const kit::AttributedText title =
            screen->phoneButtn()->attributedTitleForState(kit::ControlStateNormal);
        QCOMPARE(title.text(), QString("联系电话: 400-820-1234"));
        // Index 4 is the colon, the last gray character; the highlight colour begins at index 5,
        // the space before the number.
        QCOMPARE(title.styleAt(4).color, std::optional<QColor>(kit::Color::gray()));
        QCOMPARE(title.styleAt(5).color, std::optional<QColor>(QColor(91, 194, 164)));
        screen->phoneButtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        screen->phoneButtn()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        screen->weChatButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        // Each phone tap opens one tel URL with the hyphens removed, and the WeChat row opens
        // none.
        QCOMPARE(kit::UrlOpener::opened(), (QList<QUrl>{QUrl("tel:4008201234"), QUrl("tel:4008201234")}));
        // The permission was for those calls only.
        QVERIFY(!kit::UrlOpener::isTelephoneAllowed());
    }

    void aboutPage()
    {
        env->showInNavigation(new kit::ViewController);
        auto* about = new KTAboutWe;
        env->push(about);
        QCOMPARE(about->title(), QString("关于我们"));
        QCOMPARE(about->versionLabel()->text(), QString("版本：V2.1"));
        const QRectF phone = about->phoneButtn()->frame();
        QCOMPARE(about->weChatButton()->frame(), phone.translated(0, phone.height()));
        QCOMPARE(about->severTimeButton()->frame(), phone.translated(0, 2 * phone.height()));
        QVERIFY(qAbs(phone.center().x() - 160) < 0.01);
        // Every row shows its whole text.
        for (kit::Button* row : {about->phoneButtn(), about->weChatButton(), about->severTimeButton()}) {
            // The title label has to be laid out at its real width before isTruncated can tell
            // whether the text fits.
            row->layoutIfNeeded();
            QVERIFY2(!row->titleLabel()->isTruncated(), qPrintable(row->titleLabel()->text()));
        }
        about->exceptionsButton()->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        QVERIFY(env->waitForTop("KTExceptions"));
        // The wait above has confirmed the class, so the cast does not give null. This screen is
        // not among the stubs, so the real one opens.
        auto* agreement = qobject_cast<KTExceptions*>(env->top());
        QCOMPARE(agreement->title(), QString("服务协议"));
        QStringList headings;
        for (const auto& label : agreement->headingLabels())
            headings << label->text();
        QCOMPARE(headings,
                 (QStringList{"一、服务内容及使用须知", "二、所有权", "三、承诺", "四、知识产权保护",
                              "五、隐私保护", "六、免责声明", "七、转载免责声明", "八、其他"}));
        // The scrollable height ends exactly at the bottom of the last paragraph, so the text can
        // be read to its end with no blank space after it.
        QCOMPARE(agreement->backGrounView()->contentSize().height(),
                 agreement->bodyLabels().last()->frame().bottom());
        const kit::Label* last = agreement->bodyLabels().last();
        QCOMPARE(last->frame().height(), KTExceptions::maxHeightForCellWithContentText(last->text()));
    }
};

KT_TEST(TestKTAdviceFeedback)
#include "tst_KTAdviceFeedback.moc"
