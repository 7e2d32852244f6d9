/*
 * Drives a real composer through a ComposerEnvironment, which supplies the server, the web form,
 * the clock and the navigation stack around it. A typical test opens the composer, types or sets
 * photos, publishes, and then reads back the recorded requests, the notices or the dialogs. Time
 * passes only when a test advances env->clock, so timeouts and closing animations are checked at
 * chosen moments. Tests with a _data() partner run once per row, each time with a new environment.
 */
#include "ComposerEnvironment.h"

#include "Common/KTAlertView.h"
#include "MessageBoard/KTCommentTextView.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTReleasePublisher.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextField.h"
#include "kit/web/FakeWebView.h"
#include "support/TestRegistry.h"

#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>

using namespace kt::test;

// The composer as a whole: the text and its counter, the keyboard, and publishing with
// every answer the server and the template form can give.
class TestKTReleaseMessage : public QObject {
    Q_OBJECT
    std::unique_ptr<ComposerEnvironment> env;

    // Fetches the pointer anew on each call and may give null: a published or cancelled composer
    // is popped, so a test that goes on after the pop has to check env->composer first.
    KTReleaseMessage* composer() { return env->composer; }
    QString counter() { return composer()->recordWordNumber()->text(); }
    // Gives the body of the first part with this name, decoded as UTF-8. An absent part gives a
    // null string, which compares equal to an empty one, so only partNames() can show that a part
    // was sent at all.
    QString part(const RecordedRequest& request, const QString& name)
    {
        for (const MultipartPart& p : request.parts)
            if (p.name == name)
                return QString::fromUtf8(p.body);
        return QString();
    }
    // Keeps the order of the request and any repeated name, so a comparison with a list checks
    // order and count as well as presence.
    QStringList partNames(const RecordedRequest& request)
    {
        QStringList names;
        for (const MultipartPart& p : request.parts)
            names << p.name;
        return names;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so no text, photo or
    // recorded request carries over.
    void init() { env = std::make_unique<ComposerEnvironment>(); }
    // Runs after a failed test too, which takes the old composer down before the next environment
    // is built.
    void cleanup() { env.reset(); }

    // Lengths are UTF-16 units, as QString counts them. "kept" is how many units stay in the box,
    // and it can differ from the number in the counter.
    void textIsCountedAndCutAt200Units_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("composing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("counter");
        QTest::newRow("typing") << "en" << false << "你好" << 2 << "2/200";
        QTest::newRow("199") << "en" << false << QString(199, 'a') << 199 << "199/200";
        QTest::newRow("200") << "en" << false << QString(200, 'a') << 200 << "200/200";
        QTest::newRow("pasted 300") << "en" << false << QString(300, 'a') << 200 << "200/200";
        QTest::newRow("emoji counts 2") << "en" << false << QString::fromUtf8("😀") << 2 << "2/200";
        // 199 letters and a two-unit emoji make 201 units. A cut at 200 would leave half a
        // surrogate pair, so the whole emoji goes and 199 units remain.
        QTest::newRow("emoji across the cut")
            << "en" << false << QString(199, 'a') + QString::fromUtf8("😀") << 199 << "199/200";
        // While Chinese input is still being composed the box may run over the limit: all 201
        // characters stay, and the counter stops at 200.
        QTest::newRow("Chinese composing")
            << "zh-Hans" << true << QString(201, QChar(0x597D)) << 201 << "200/200";
        QTest::newRow("Chinese committed")
            << "zh-Hans" << false << QString(201, QChar(0x597D)) << 200 << "200/200";
        // The allowance is for Chinese only. Japanese text is cut to 200 even with a composition
        // open.
        QTest::newRow("other language composing")
            << "ja" << true << QString(201, QChar(0x597D)) << 200 << "200/200";
    }
    void textIsCountedAndCutAt200Units()
    {
        QFETCH(QString, language);
        QFETCH(bool, composing);
        QFETCH(QString, typed);
        QFETCH(int, kept);
        QFETCH(QString, counter);
        env->open();
        QCOMPARE(this->counter(), QString("0/200"));
        kit::setPrimaryInputLanguage(language);
        env->box()->becomeFirstResponder();
        // An input method event with preedit text and no commit string leaves "hao" as marked
        // text, the state of a user halfway through a pinyin syllable.
        if (composing) {
            QInputMethodEvent compose(QStringLiteral("hao"), {});
            QCoreApplication::sendEvent(env->box()->editor(), &compose);
            QVERIFY(env->box()->hasMarkedText());
        }
        env->type(typed);
        // left(kept) also fixes which end is cut: the beginning of the typed text survives and the
        // surplus is dropped from the end.
        QCOMPARE(env->box()->text(), typed.left(kept));
        QCOMPARE(this->counter(), counter);
        // The counter rides on the keyboard.
        QCOMPARE(env->box()->inputAccessoryView(), composer()->keyBoardTopView());
    }

    // Only a replacement that is exactly a line break counts as the return key. A longer text with
    // a break inside, such as a paste, is let through.
    void returnKeyClosesTheKeyboardAndInsertsNothing()
    {
        env->open();
        env->box()->becomeFirstResponder();
        env->type("第一行");
        // The range {3, 0} is an insertion point behind the three characters already typed.
        QVERIFY(!composer()->shouldChangeTextInRange(env->box(), {3, 0}, "\n"));
        QVERIFY(!env->box()->isFirstResponder());
        QVERIFY(composer()->shouldChangeTextInRange(env->box(), {3, 0}, "a\nb"));
        // Calling shouldChangeTextInRange() directly only asks for permission, so even the
        // accepted "a\nb" leaves the box as it was.
        QCOMPARE(env->box()->text(), QString("第一行"));
    }

    // The expected offset is the amount by which the block, the reserved strip and the keyboard
    // overrun 504, and zero if they fit. With no photos 504 − 86 − 115 − 216 leaves 87, so nothing
    // moves.
    void keyboardMovesTheTextBlockIntoRoom_data()
    {
        QTest::addColumn<int>("photos");
        QTest::addColumn<bool>("withForm");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<double>("offset");
        const double s = 1;
        const double reserved = 80 * s + 35;
        // With 8 photos the block stands at 8 + 3 × 78 = 242: 504 − 242 − 115 − 216 < 0.
        const double top8 = 8 + 3 * 78;
        QTest::newRow("room enough") << 0 << false << "" << 0.0;
        // Comes to 69, as 504 − 242 − 115 − 216 is −69. The offset is the shortfall with its sign
        // turned.
        QTest::newRow("8 photos, no form") << 8 << false << "" << -(504 - top8 - reserved - 216);
        // The form takes a further 90 from the 87 that were left, which makes −3 and so an offset
        // of 3. "OK" and "NO" have the same effect; another answer leaves the view where it is.
        QTest::newRow("form says OK") << 0 << true << "OK" << -(504 - 86 - reserved - 216 - 90);
        QTest::newRow("form says NO") << 0 << true << "NO" << -(504 - 86 - reserved - 216 - 90);
        QTest::newRow("form says anything else") << 0 << true << "maybe" << 0.0;
    }
    void keyboardMovesTheTextBlockIntoRoom()
    {
        QFETCH(int, photos);
        QFETCH(bool, withForm);
        QFETCH(QString, answer);
        QFETCH(double, offset);
        env->open(1, "31", "最爱的季节", withForm ? fixtures::composerTemplateAddress() : QString(""));
        // The photos come first, then the slots, then the block's frame, because the block stands
        // below the last row of slots in use.
        composer()->setSelectPhotoArray(ComposerEnvironment::photos(photos));
        composer()->photos()->settingButtonImage();
        composer()->updateWantSayBgFrame();
        env->form()->setScriptAnswer("getkeyboard();", answer);
        // The keyboard shows for the form's field (as a field of the page would).
        kit::Notification shown{kit::UIKeyboardWillShowNotification,
                                nullptr,
                                {{kit::UIKeyboardHeightKey, 216.0}, {kit::UIKeyboardDurationKey, 0.25}}};
        composer()->keyboardWillShow(shown);
        // The text box's own rule, as editing begins with the keyboard up.
        if (!withForm)
            composer()->textViewDidBeginEditing(env->box());
        // settle() lets the form's answer arrive, and the full second on the clock outlasts the
        // 0.25 seconds of the keyboard animation. Only then is the offset final.
        env->settle();
        env->clock.advance(1);
        // The form is asked once per keyboard appearance, and without a form no script runs.
        QCOMPARE(env->form()->evaluatedScripts(), withForm ? QStringList{"getkeyboard();"} : QStringList());
        QCOMPARE(composer()->viewBg()->contentOffset(), QPointF(0, offset));
        const QRectF block = composer()->wantSayBg()->frame();
        // The scrollable height grows by the keyboard's 216 so that the block can be scrolled
        // clear of it. With no photos the block ends at 86 + 115 = 201, which gives 417, and 201
        // again once the keyboard hides.
        QCOMPARE(composer()->viewBg()->contentSize(), QSizeF(320, block.bottom() + 216));
        // Hidden, back to the top.
        kit::Notification hidden{
            kit::UIKeyboardWillHideNotification, nullptr, {{kit::UIKeyboardDurationKey, 0.25}}};
        composer()->keyboardWillHide(hidden);
        env->clock.advance(1);
        QCOMPARE(composer()->keyboardHeight(), 0.0);
        QCOMPARE(composer()->viewBg()->contentOffset(), QPointF(0, 0));
        QCOMPARE(composer()->viewBg()->contentSize(), QSizeF(320, block.bottom()));
    }

    // The check is for no content at all, without trimming: three spaces are enough to pass.
    void emptyPostIsRefusedButBlanksPass()
    {
        env->open();
        env->publish();
        QCOMPARE(env->dialogs(), (QList<QPair<int, QString>>{{8000, "你还什么都没有填写呢"}}));
        QVERIFY(env->submits().isEmpty());
        // Answers the dialog through the composer's delegate method. The refusal leaves the
        // composer usable, as the second publish below shows.
        composer()->KTAlertView_withButtonIndex(env->dialog(8000), 0);
        env->settle();
        QVERIFY(env->dialogs().isEmpty());
        // Blanks are content, sent as typed.
        env->type("   ");
        env->publish();
        QCOMPARE(env->submits().size(), 1);
        QCOMPARE(part(env->submits().at(0), "content"), QString("   "));
    }

    // Photos alone make a valid post, so the text stays empty here and "content" is still sent as
    // an empty part.
    void requestCarriesTheFieldsAndThePhotosInOrder()
    {
        env->open(1, "31", "最爱的季节", QString(""));
        // A photo wider than the screen's 640 pixels is scaled down to them; a narrower one is not.
        QList<kit::Image> photos = ComposerEnvironment::photos(3, 300, 200);
        // 1280 × 960 is twice the permitted width, so it should arrive as 640 × 480 with its
        // proportions kept.
        photos[1] = ComposerEnvironment::photos(1, 1280, 960).first();
        composer()->setSelectPhotoArray(photos);
        env->publish();
        QCOMPARE(env->submits().size(), 1);
        const RecordedRequest request = env->submits().at(0);
        // Compares the whole list, so an added, missing or moved field fails here. The attachments
        // come last, numbered from 0 in the order of the photos.
        QCOMPARE(partNames(request),
                 (QStringList{"chan", "userid", "account", "anonymous", "extend", "topic_id", "content",
                              "sign", "attachment[0]", "attachment[1]", "attachment[2]"}));
        QCOMPARE(part(request, "topic_id"), QString("31"));
        QCOMPARE(part(request, "extend"), QString(""));
        QCOMPARE(part(request, "content"), QString(""));
        QCOMPARE(part(request, "anonymous"), QString("99"));
        QCOMPARE(part(request, "userid"), QString("me"));
        const QList<QSize> sizes{{300, 200}, {640, 480}, {300, 200}};
        for (int i = 0; i < 3; ++i) {
            const QByteArray jpeg = part(request, QStringLiteral("attachment[%1]").arg(i)).toLatin1();
            // Eight plain fields precede the files, so photo i is part 8 + i. A new field has to
            // change this number too.
            const MultipartPart& file = request.parts.at(8 + i);
            QCOMPARE(file.fileName, QStringLiteral("attachment%1.jpg").arg(i));
            // Decoding the uploaded bytes proves that they are JPEG data and have the scaled size,
            // which the part's name could not show.
            QCOMPARE(QImage::fromData(file.body, "JPEG").size(), sizes.at(i));
        }
    }

    // "notice" is the passing message and "retryDialog" the dialog that offers to send again. The
    // 409 row has no notice, since the dialog takes its place.
    void publishAnswers_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("published");
        QTest::addColumn<bool>("retryDialog");
        QTest::newRow("200") << Reply::json(QJsonObject{{"status", 200}, {"mags", "ok"}}) << "发送成功"
                             << true << false;
        // The status may come as a number or as text; both forms have to count as success.
        QTest::newRow("200 as text") << Reply::json(QJsonObject{{"status", "200"}, {"mags", "ok"}})
                                     << "发送成功" << true << false;
        QTest::newRow("409") << Reply::json(QJsonObject{{"status", 409}, {"mags", "重复"}}) << "" << false
                             << true;
        // For an error other than 409 the server's own "mags" text is shown to the user.
        QTest::newRow("500") << Reply::json(QJsonObject{{"status", 500}, {"mags", "服务器忙"}}) << "服务器忙"
                             << false << false;
        // Valid JSON that is no object is treated like a broken connection, just as unreadable
        // text and a dropped transfer are.
        QTest::newRow("not a dictionary")
            << Reply::json(QJsonArray{200}) << "网络连接失败,请重试！" << false << false;
        QTest::newRow("not JSON") << Reply::text("<html>", 200) << "网络连接失败,请重试！" << false << false;
        QTest::newRow("transfer failed") << Reply::drop() << "网络连接失败,请重试！" << false << false;
    }
    void publishAnswers()
    {
        QFETCH(Reply, reply);
        QFETCH(QString, notice);
        QFETCH(bool, published);
        QFETCH(bool, retryDialog);
        env->communityServer.on(ComposerEnvironment::submitPath(), reply);
        env->open();
        composer()->setSelectPhotoArray(ComposerEnvironment::photos(2));
        env->type("今天天气不错");
        env->publish();
        QVERIFY(!composer()->isUploading());
        if (!retryDialog)
            QCOMPARE(env->notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(env->dialog(KTReleaseMessage::kKTAlertViewTagWithReleaseFailer) != nullptr, retryDialog);
        // 1.4 seconds after the answer the composer must still be there, and at 1.6 it must have
        // been dismissed, so the delay lies between the two. The further second below lets the pop
        // finish.
        env->clock.advance(1.4);
        QCOMPARE(env->dismissCount, 0);
        env->clock.advance(0.2);
        QCOMPARE(env->dismissCount, published ? 1 : 0);
        env->clock.advance(1);
        QCOMPARE(env->nav->topViewController() == env->root, published);
        // Nothing is lost by a failure; a publish empties the photos.
        QCOMPARE(env->composer ? composer()->selectPhotoArray().size() : 0, published ? 0 : 2);
        if (!retryDialog)
            return;
        KTAlertView* dialog = env->dialog(7000);
        QCOMPARE(dialog->alertViewTitle()->text(), QString("消息提示"));
        QCOMPARE(dialog->alertViewContentText()->text(), QString("发布内容失败,请重试!"));
        QCOMPARE(dialog->cancelButton()->currentTitle(), QString("放弃"));
        QCOMPARE(dialog->confirmButton()->currentTitle(), QString("继续发布"));
        // "继续发布" sends again, with the text and photos of now.
        env->communityServer.on(ComposerEnvironment::submitPath(), Reply::json(QJsonObject{{"status", 200}}));
        env->type("!");
        composer()->KTAlertView_withButtonIndex(env->dialog(7000), 1);
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->submits().size(), 2);
        QCOMPARE(part(env->submits().at(1), "content"), QString("今天天气不错!"));
        QVERIFY(!env->dialog(7000));
        env->clock.advance(2);
        QCOMPARE(env->dismissCount, 1);
    }

    // Button 0 only closes the dialog: no second request goes out, and the text stays in the box
    // for the user to change.
    void retryDialogsGiveUpLeavesEverything()
    {
        env->communityServer.once(ComposerEnvironment::submitPath(),
                                  Reply::json(QJsonObject{{"status", 409}}));
        env->open();
        env->type("再试一次");
        env->publish();
        composer()->KTAlertView_withButtonIndex(env->dialog(7000), 0);
        env->settle();
        QVERIFY(!env->dialog(7000));
        QCOMPARE(env->submits().size(), 1);
        QCOMPARE(env->box()->text(), QString("再试一次"));
    }

    void loadingViewCoversTheUploadAndLaterTapsDoNothing()
    {
        // The held reply keeps the upload open until release(), which gives the test a moment in
        // which to tap again.
        env->communityServer.on(ComposerEnvironment::submitPath(),
                                Reply::hold(Reply::json(QJsonObject{{"status", 200}})));
        env->open();
        env->type("等一下");
        composer()->onClickRightButtonItem();
        // Waits until the request has reached the server, so that isUploading() is read in the
        // middle of the upload.
        env->communityServer.waitForRequest(ComposerEnvironment::submitPath());
        QVERIFY(composer()->isUploading());
        composer()->onClickRightButtonItem();
        env->settle();
        env->communityServer.release();
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->submits().size(), 1);
        QVERIFY(!composer()->isUploading());
        QCOMPARE(env->notices(), QStringList{"发送成功"});
        // Nor does a tap while "发送成功" shows: the post is out.
        composer()->onClickRightButtonItem();
        QVERIFY(waitForAnswers([this] { env->settle(); }));
        QCOMPARE(env->submits().size(), 1);
        env->clock.advance(2);
        QCOMPARE(env->dismissCount, 1);
    }

    // The form answers with a status and a message. An accepted message is sent as "extend",
    // written out again with line breaks between its items and with spaces removed, even inside a
    // value: "秋 天" becomes "秋天".
    void formDataBecomesTheExtend_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("extend");
        QTest::newRow("accepted") << R"({"status":1,"message":{"choice":"秋 天"}})" << true << ""
                                  << "{\n\"choice\":\"秋天\"\n}";
        QTest::newRow("accepted as text") << R"({"status":"1","message":[1, 2]})" << true << ""
                                          << "[\n1,\n2\n]";
        // A status of 0 turns the message into a notice for the user and stops the post.
        QTest::newRow("refused") << R"({"status":0,"message":"请先选择季节"})" << true << "请先选择季节"
                                 << "";
        // An answer that is no JSON object does not block the user: the post goes out with an
        // empty "extend".
        QTest::newRow("empty answer") << "" << true << ""
                                      << "";
        QTest::newRow("an array") << "[1]" << true << ""
                                  << "";
        QTest::newRow("no answer") << "" << false << ""
                                   << "";
    }
    void formDataBecomesTheExtend()
    {
        QFETCH(QString, answer);
        QFETCH(bool, answers);
        QFETCH(QString, notice);
        QFETCH(QString, extend);
        env->open(1, "31", "最爱的季节", fixtures::composerTemplateAddress());
        // Opening the composer loads the form's page once, from the address it was given.
        QCOMPARE(env->form()->loadedRequests(), QList<QUrl>{QUrl(fixtures::composerTemplateAddress())});
        if (answers)
            env->form()->setScriptAnswer("senddata();", answer);
        else
            env->form()->setScriptAnswer("senddata();", "never");  // held below
        env->type("选好了");
        if (!answers) {
            // The page never answers: the post goes without the form's data after a while.
            auto* held = env->form();
            held->setScriptAnswer("senddata();", QString());
            composer()->onClickRightButtonItem();
            QVERIFY(composer()->isWaitingForForm());
            // A second tap while waiting does nothing.
            composer()->onClickRightButtonItem();
            // Goes just past the time limit, after which the composer stops waiting and posts
            // without the form's data.
            env->clock.advance(KTComposerTopic::kFormAnswerTimeout + 0.1);
        } else {
            composer()->onClickRightButtonItem();
            QVERIFY(composer()->isWaitingForForm());
            composer()->onClickRightButtonItem();
            env->settle();
        }
        // A refusal ends the test here, since no request will arrive for the checks below.
        if (!notice.isEmpty()) {
            QCOMPARE(env->notices(), QStringList{notice});
            QVERIFY(env->submits().isEmpty());
            return;
        }
        env->waitFor(env->communityServer, ComposerEnvironment::submitPath(), 1);
        QCOMPARE(env->submits().size(), 1);
        QCOMPARE(part(env->submits().at(0), "extend"), extend);
        // Two taps and a single "senddata();" show that the second tap did not question the form
        // again.
        QCOMPARE(env->form()->evaluatedScripts().count("senddata();"), 1);
    }

    // A page that failed to load cannot answer, so the composer posts at once with an empty
    // "extend" and runs no script in it.
    void formThatFailedToLoadIsNotAsked()
    {
        env->open(1, "31", "最爱的季节", fixtures::composerTemplateAddress());
        env->form()->startLoad();
        env->form()->failLoad();
        env->type("表单没出来");
        env->publish();
        QCOMPARE(env->submits().size(), 1);
        QCOMPARE(part(env->submits().at(0), "extend"), QString(""));
        QVERIFY(!env->form()->evaluatedScripts().contains("senddata();"));
    }

    // With no topic, no form and the last argument false, the composer still posts and pops
    // itself, while dismissCount stays at 0. Leaving the screen therefore does not hang on
    // whatever raises that count.
    void openedWithNothingSetAsTheDraftsBoxDoes()
    {
        env->open(0, {}, {}, {}, false);
        QCOMPARE(composer()->topicId(), QString(""));
        env->type("草稿");
        env->publish();
        QCOMPARE(part(env->submits().at(0), "topic_id"), QString(""));
        env->clock.advance(3);
        QCOMPARE(env->nav->topViewController(), env->root.data());
        QCOMPARE(env->dismissCount, 0);
    }

    // A null topic id must not spoil the request: the other fields still go out, and the topic
    // reads as empty.
    void topicPageBeforeItsDetailsSendsAnEmptyTopic()
    {
        env->open(1, QString(), QString(), QString());
        env->type("话题还没来");
        env->publish();
        const QStringList names = partNames(env->submits().at(0));
        QVERIFY(names.contains("content"));
        QCOMPARE(part(env->submits().at(0), "topic_id"), QString(""));
    }

    void cancelPopsAndDropsThePhotos()
    {
        env->open();
        composer()->setSelectPhotoArray(ComposerEnvironment::photos(3));
        composer()->navigationItem()->leftBarButtonItem()->trigger();
        // Has to come before the clock moves: the photos are dropped on the tap itself, and once
        // the pop has finished the composer may be gone.
        QVERIFY(composer()->selectPhotoArray().isEmpty());
        env->clock.advance(1);
        QCOMPARE(env->nav->topViewController(), env->root.data());
        QVERIFY(env->submits().isEmpty());
    }

    // Follows the post into the server's own list, where a new one stands first and carries its
    // photo as one attachment.
    void publishedPostJoinsTheBoard()
    {
        env->open();
        composer()->setSelectPhotoArray(ComposerEnvironment::photos(1));
        env->type("新鲜出炉");
        env->publish();
        QCOMPARE(env->board->posts.first().toObject().value("content").toString(), QString("新鲜出炉"));
        QCOMPARE(env->board->posts.first().toObject().value("attachment").toArray().size(), 1);
    }

    void preparedPhotosFailOnAPhotoThatCannotBeEncoded()
    {
        QList<kit::Image> photos = ComposerEnvironment::photos(2);
        QVERIFY(KTReleasePublisher::preparePhotos(photos, 640).has_value());
        // JPEG stores width and height in 16 bits, so 70000 pixels cannot be encoded. The limit of
        // 100000 below keeps the photo from being scaled down to a size that could. One such photo
        // fails the whole list.
        photos.append(kit::Image(QImage(70000, 1, QImage::Format_RGB32)));
        QVERIFY(!KTReleasePublisher::preparePhotos(photos, 100000).has_value());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it, or the
// meta-object code that Q_OBJECT declares would be undefined.
KT_TEST(TestKTReleaseMessage)
#include "tst_KTReleaseMessage.moc"
