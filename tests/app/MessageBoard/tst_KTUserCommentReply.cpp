/*
 * Exercises the reply bar of the post page: choosing a target, typing, sending, and what the bar
 * does with each answer. Tests either call the page's handlers directly or insert text through the
 * editor, then compare the target id, text, placeholder, frames, notices and recorded requests.
 * The bar keeps a draft while its target stays the same and clears it when the target changes or a
 * reply has been accepted. After an accepted reply the clearing and the reload wait until the
 * clock has passed the success notice, so tests wait for the answer first and then advance the
 * clock.
 */
#include "CommentEnvironment.h"

#include "MessageBoard/KTCommentReplyBar.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/TableView.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>

using kt::test::CommentEnvironment;
using kt::test::Reply;
namespace fx = kt::test::fixtures;

// The reply bar: whom a reply goes to, the 200-unit limit, how the bar follows the
// keyboard and the text, and sending with each answer.
class TestKTUserCommentReply : public QObject {
    Q_OBJECT
    std::unique_ptr<CommentEnvironment> env;
    const QString replyPath = CommentEnvironment::community("replyPost");

    KTUserComment* page() { return env->page; }
    // Reads through env->page, so the page must have been shown first.
    KTCommentTextView* box() { return env->page->replayText(); }
    // The fixture's comments with row 3 written by the signed-in user.
    void showWithOwnComment(const QString& commentUserId = {}, const QString& toNickname = {})
    {
        // Row 3 is made the user's own for the step "own" in replyTarget(). The change goes in
        // before showPage(), or the first load would not have it.
        QJsonObject own = env->comments->comments[3].toObject();
        own["userid"] = "me";
        env->comments->comments[3] = own;
        env->showPage("2001", commentUserId, toNickname);
    }
    // Inserts at the cursor, as typing or pasting would, so calls add up; setText() in other tests
    // replaces the whole text.
    void typeText(const QString& text) { box()->editor()->insertPlainText(text); }
    int replies() { return env->communityServer.requests(replyPath).size(); }

private slots:
    void init()
    {
        env = std::make_unique<CommentEnvironment>();
        // The length limit depends on the input language while text is being composed, so a fixed
        // one keeps the results the same on every machine.
        kit::setPrimaryInputLanguage("en");
    }
    void cleanup()
    {
        // The language is set for the whole process and not for one environment, so it has to be
        // put back before other tests run.
        kit::setPrimaryInputLanguage(QString());
        env.reset();
    }

    void replyTarget_data()
    {
        QTest::addColumn<bool>("preset");
        // Steps are separated by spaces and run in order. A step "type" replaces the text with
        // "more", so a row can show whether the next step clears it.
        QTest::addColumn<QString>(
            "act");  // "", "row1", "row1 row1", "row1 row2", "own", "post", "button", "row1 button"
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        // %1 and %2 stand for the nicknames of the comments in rows 1 and 2, which replyTarget()
        // fills in.
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("opened plain") << false << ""
                                      << ""
                                      << "draft"
                                      << "写评论...";
        // The placeholder for a target given at opening ends in a plain colon, while one chosen by
        // tapping a comment ends in the full-width one. The comparison is exact, so the two must
        // not be mixed up.
        QTest::newRow("opened with a target") << true << ""
                                              << "u42"
                                              << "draft"
                                              << "回复老王:";
        // The target goes from none to u11, and that change empties the draft.
        QTest::newRow("another's comment") << false << "row1"
                                           << "u11"
                                           << ""
                                           << "回复%1：";
        // The second tap on row 1 finds u11 already set, so "more" survives; in the next row the
        // target changes to u12 and the text goes.
        QTest::newRow("the same again keeps the text") << false << "row1 type row1"
                                                       << "u11"
                                                       << "more"
                                                       << "回复%1：";
        QTest::newRow("a different one clears it") << false << "row1 type row2"
                                                   << "u12"
                                                   << ""
                                                   << "回复%2：";
        // A tap on one's own comment, or on the post row below, leaves target, draft and
        // placeholder as they were.
        QTest::newRow("one's own") << true << "own"
                                   << "u42"
                                   << "draft"
                                   << "回复老王:";
        QTest::newRow("the post row") << true << "post"
                                      << "u42"
                                      << "draft"
                                      << "回复老王:";
        // The comment button turns the reply back to the post. Here that is a change of target and
        // clears the draft; in the next row there was no target to drop, so the draft stays.
        QTest::newRow("comment button with a target") << true << "button"
                                                      << ""
                                                      << ""
                                                      << "写评论...";
        QTest::newRow("comment button on the post") << false << "button"
                                                    << ""
                                                    << "draft"
                                                    << "写评论...";
    }
    void replyTarget()
    {
        QFETCH(bool, preset);
        QFETCH(QString, act);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, placeholder);
        if (preset)
            showWithOwnComment("u42", "老王");
        else
            showWithOwnComment();
        QCOMPARE(page()->toUserID(), preset ? QString("u42") : QString(""));
        typeText("draft");
        // Read before the steps run, for the expected placeholders.
        const QString name1 = page()->commentArray().at(1)->nickName();
        const QString name2 = page()->commentArray().at(2)->nickName();
        for (const QString& step : act.split(' ', Qt::SkipEmptyParts)) {
            if (step == "type")
                box()->setText("more");
            else if (step.startsWith("row"))
                page()->didSelectRowAtIndexPath(page()->commentTable(), {1, step.mid(3).toInt()});
            else if (step == "own")
                page()->didSelectRowAtIndexPath(page()->commentTable(), {1, 3});
            else if (step == "post")
                page()->didSelectRowAtIndexPath(page()->commentTable(), {0, 0});
            else if (step == "button")
                page()->onClickObjectCommentButton(nullptr);
        }
        QCOMPARE(page()->toUserID(), target);
        QCOMPARE(box()->text(), text);
        QCOMPARE(box()->placeHolder(), QString(placeholder).replace("%1", name1).replace("%2", name2));
        // Only another user's comment and the comment button open the keyboard.
        const bool opens = act.contains("row") || act == "button";
        QCOMPARE(box()->isFirstResponder(), opens);
    }

    // Blanks matter just for the emptiness check: a text of nothing else is refused without a
    // request, but blanks around real text are sent untouched.
    void blankTextIsRefusedAndBlanksAroundAreSent()
    {
        env->showPage();
        typeText(" \n \n");
        page()->onClickInputSend();
        QCOMPARE(env->notices(), QStringList{"评论内容不能为空!"});
        // A refusal must leave the button usable, so that the user can go on typing and send.
        QVERIFY(page()->replayButton()->isEnabled());
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(replies(), 0);

        box()->setText("  好看 ");
        page()->onClickInputSend();
        const auto request = env->communityServer.waitForRequest(replyPath);
        QCOMPARE(request.formValue("content"), QString("  好看 "));
        QCOMPARE(request.formValue("postid"), QString("2001"));
        QCOMPARE(request.formValue("to_userid"), QString(""));
        QCOMPARE(request.formValue("userid"), QString("me"));
        QCOMPARE(request.formValue("anonymous"), QString("99"));
    }

    // A text cut to the limit says so, in one notice however often it is cut meanwhile.
    void lengthIsCutAt200Units_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<QString>("pasted");
        // Lengths are QString sizes, that is UTF-16 units and not visible characters.
        QTest::addColumn<int>("kept");
        QTest::newRow("pasted 250") << "en" << false << QString(250, 'a') << 200;
        QTest::newRow("exactly 200") << "en" << false << QString(200, 'a') << 200;
        // Each emoji takes two units, so the text has 199 + 4 = 203. A cut at 200 would keep half
        // of the first emoji, so the cut moves back to 199.
        QTest::newRow("pair across the cut")
            << "en" << false << QString(199, 'a') + QString::fromUtf8("😀😀") << 199;
        // While Chinese is being composed the limit is not applied, and all 201 units stay. The
        // next two rows show that both conditions count: committed Chinese and composing under
        // "ja" are cut to 200.
        QTest::newRow("Chinese composing") << "zh-Hans" << true << QString(201, QChar(0x597D)) << 201;
        QTest::newRow("Chinese committed") << "zh-Hans" << false << QString(201, QChar(0x597D)) << 200;
        QTest::newRow("other language composing") << "ja" << true << QString(201, QChar(0x597D)) << 200;
    }
    void lengthIsCutAt200Units()
    {
        QFETCH(QString, language);
        QFETCH(bool, composing);
        QFETCH(QString, pasted);
        QFETCH(int, kept);
        env->showPage();
        kit::setPrimaryInputLanguage(language);
        box()->becomeFirstResponder();
        if (composing) {
            // The event carries "hao" as preedit text with nothing committed, which puts the
            // editor in the middle of a composition.
            QInputMethodEvent compose(QStringLiteral("hao"), {});
            QCoreApplication::sendEvent(box()->editor(), &compose);
            QVERIFY(box()->hasMarkedText());
        }
        typeText(pasted);
        QCOMPARE(box()->text().size(), kept);
        QCOMPARE(box()->text(), pasted.left(kept));
        const QStringList told{"评论最多200个字\n多出的已删去"};
        // A notice is due just when something was cut, so "exactly 200" and "Chinese composing"
        // expect none at this point.
        QCOMPARE(env->notices(), kept < pasted.size() ? told : QStringList());
        if (composing)
            return;
        // Typed on at the limit: cut again, still one notice, and the keyboard stays.
        typeText("bb");
        // In the row "exactly 200" this is the first cut and brings the first notice; in the
        // others it is a further cut and must not add a second. After the emoji row the text is
        // 199 + 2 = 201, so it is over the limit as well.
        QCOMPARE(env->notices(), told);
        QVERIFY(box()->isFirstResponder());
    }

    void returnKeySendsOnlyWhenNothingIsPending()
    {
        // The refusal is held back so that the checks in the middle run while the reply is still
        // pending.
        env->communityServer.on(replyPath,
                                Reply::hold(Reply::json(QJsonObject{{"status", 500}, {"mags", "稍后再试"}})));
        env->showPage();
        box()->becomeFirstResponder();
        typeText("好看");
        // False means the text is not inserted: a lone line break is taken as the Return key and
        // sends. The range {2, 0} is the cursor after the two characters typed.
        QVERIFY(!page()->replyBar().shouldChangeTextInRange(box(), {2, 0}, "\n"));
        env->communityServer.waitForRequest(replyPath);
        QVERIFY(!page()->replayButton()->isEnabled());
        QVERIFY(!box()->isFirstResponder());
        // Pending: Return inserts nothing and sends nothing.
        QVERIFY(!page()->replyBar().shouldChangeTextInRange(box(), {2, 0}, "\n"));
        // A line break inside a longer text is a paste and not the Return key, so it may go in
        // even while a reply is pending.
        QVERIFY(page()->replyBar().shouldChangeTextInRange(box(), {2, 0}, "a\nb"));
        QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        QCOMPARE(replies(), 1);
        env->communityServer.release();
        QTRY_VERIFY(page()->replayButton()->isEnabled());
        env->settle();
        QCOMPARE(env->notices(), QStringList{"稍后再试"});
        // A refused reply keeps its text, so the user can send it again once the button is
        // enabled.
        QCOMPARE(box()->text(), QString("好看"));
    }

    void barFollowsTheKeyboardAndTheText()
    {
        env->showPage();
        // The page is 568 - 64 = 504 high. The bar of 49 therefore starts at 455, and with the
        // keyboard of 216 up at 504 - 49 - 216 = 239.
        const double bottom = 568 - 64;
        QCOMPARE(page()->replyView()->frame(), QRectF(0, bottom - 49, 320, 49));
        box()->becomeFirstResponder();
        env->clock.advance(1);
        QCOMPARE(page()->keyboardHeight(), 216.0);
        QCOMPARE(page()->replyView()->frame(), QRectF(0, bottom - 49 - 216, 320, 49));
        // However long the text, the bar stops at 75 + 26 points, the button at its foot.
        typeText(QString(180, QChar(0x597D)));
        env->clock.advance(1);
        const QRectF bar = page()->replyView()->frame();
        QCOMPARE(bar.height(), 75.0 + 26);
        QCOMPARE(bar.bottom(), bottom - 216);
        // With the bar at 101 the button ends at 93 and the box is 101 - 16 = 85 high. The same
        // margin gives the one-line box below its 49 - 16 = 33.
        QCOMPARE(page()->replayButton()->frame().bottom(), bar.height() - 8);
        QCOMPARE(page()->replayText()->frame().height(), bar.height() - 16);
        // Hidden, the bar is one line at the foot again.
        box()->resignFirstResponder();
        env->clock.advance(1);
        QCOMPARE(page()->keyboardHeight(), 0.0);
        QCOMPARE(page()->replyView()->frame(), QRectF(0, bottom - 49, 320, 49));
        QCOMPARE(page()->replayText()->frame().height(), 33.0);
        // The long text is still in the box, so it has to be scrolled back to its start to show
        // the first line.
        QCOMPARE(box()->contentOffset(), QPointF(0, 0));
    }

    void sendAnswers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("accepted");
        // The status comes as the text "200" here and must be accepted all the same.
        QTest::newRow("accepted") << Reply::json(QJsonObject{{"status", "200"}, {"mags", "ok"}})
                                  << "评论成功!"
                                  << "" << true;
        QTest::newRow("refused") << Reply::json(QJsonObject{{"status", 403}, {"mags", "已被禁言"}})
                                 << "已被禁言"
                                 << "" << false;
        // Without a status the reply counts as refused, and the text in mags is shown as it is for
        // a refusal.
        QTest::newRow("no status") << Reply::json(QJsonObject{{"mags", "?"}}) << "?"
                                   << "" << false;
        // An array gives neither a status nor a text, so the reply fails without a word; a dropped
        // connection, in the next row, brings a toast instead of a notice.
        QTest::newRow("not a dictionary") << Reply::json(QJsonArray{200}) << ""
                                          << "" << false;
        QTest::newRow("dropped") << Reply::drop() << ""
                                 << "网络不太顺畅哦~" << false;
    }
    void sendAnswers()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(bool, accepted);
        env->communityServer.on(replyPath, reply);
        showWithOwnComment("u42", "老王");
        typeText("同感");
        page()->onClickInputSend();
        env->waitFor(env->communityServer, replyPath, 1);
        // The request arriving is not enough: the answer has to be handled before notices and the
        // button are compared.
        QTRY_VERIFY(!page()->replyBar().isSending());
        env->settle();
        QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->pageToasts(), toast.isEmpty() ? QStringList() : QStringList{toast});
        QCOMPARE(env->communityServer.requests(replyPath).at(0).formValue("to_userid"), QString("u42"));
        // While "评论成功!" shows, the text is still there but sent: the button and Return
        // send nothing more.
        QCOMPARE(page()->replayButton()->isEnabled(), !accepted);
        if (accepted) {
            page()->onClickInputSend();
            QVERIFY(!page()->replyBar().shouldChangeTextInRange(box(), {2, 0}, "\n"));
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
            QCOMPARE(env->communityServer.requests(replyPath).size(), 1);
        }
        // Takes the clock past the success notice. From here on the button is enabled in all rows,
        // whether the reply was accepted or not.
        env->clock.advance(1.6);
        QVERIFY(page()->replayButton()->isEnabled());
        // An accepted reply: back to the post as the target, and the page loads again from page 1.
        QCOMPARE(page()->toUserID(), accepted ? QString("") : QString("u42"));
        QCOMPARE(box()->text(), accepted ? QString("") : QString("同感"));
        QCOMPARE(box()->placeHolder(), accepted ? QString("写评论...") : QString("回复老王:"));
        if (accepted)
            env->communityServer.waitForRequest(CommentEnvironment::pages(), 2);
        else
            QVERIFY(kt::test::waitForAnswers([this] { env->settle(); }));
        // One load from showPage(), and a second just for an accepted reply.
        QCOMPARE(env->communityServer.requests(CommentEnvironment::pages()).size(), accepted ? 2 : 1);
    }

    void acceptedReplyShowsAfterTheReload()
    {
        env->showPage();
        typeText("第一条回复");
        page()->onClickInputSend();
        env->waitFor(env->communityServer, replyPath, 1);
        QTRY_VERIFY(!page()->replyBar().isSending());
        // The reload waits for the notice to end, so without this step the second page request
        // would not come.
        env->clock.advance(1.6);
        env->waitForPages(2);
        QTRY_COMPARE(page()->commentArray().first()->content(), QString("第一条回复"));
        // The fixture's 25 comments and the new one, which the reloaded list has at the top.
        QCOMPARE(page()->objectCellItem()->commentCount(), QString("26"));
    }
};

KT_TEST(TestKTUserCommentReply)
#include "tst_KTUserCommentReply.moc"
