/*
 * Drives the profile form by taps, typed text and direct calls, then checks what it sends, what it
 * shows and what it leaves in the session. Tests that expect traffic script the account server's
 * reply first, act on the form, wait for the recorded request and then for the answer to be
 * handled; only after that do they look at notices or the session. Transitions and timed notices
 * are moved along with env->advance(). The session is shared between the tests and the form, so
 * values written before openForm() are its starting point, and values written afterwards replace
 * what opening has set.
 */
#include "AccountEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTDatePickView.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTEditMyInfo.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QImageReader>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kt::test;

namespace {

// Must differ from "0", the value that the token takes on log-out, so that a kept log-in and a
// lost one can be told apart.
const QString kToken = QStringLiteral("token-of-the-new-account");
const QString kAvatarUrl = QStringLiteral("http://img.example/avatar/77.jpg");

}  // namespace

// Qt Test runs the private slots only, so the helpers above them are not taken for tests. A slot
// ending in _data supplies the rows for the slot of the same name without that ending.
class TestKTEditMyInfo : public QObject {
    Q_OBJECT
    std::unique_ptr<AccountEnvironment> env;
    // Set by openForm(), so it is meaningful only after that call in the same test. Finding it on
    // top of the navigation stack again is the proof that the form was popped.
    kit::ViewController* root = nullptr;

    StandinServer& account() { return env->servers.account(); }

    // The form pushed over a plain root, as the log-in screen or the password step push it.
    KTEditMyInfo* openForm(bool newUser)
    {
        // The form needs a controller beneath it: both a save and the back button are expected to
        // return to this one.
        root = new kit::ViewController;
        auto* navigation = env->show(root);
        auto* form = new KTEditMyInfo;
        // Set before the push, because the form decides while opening whether to start empty or
        // from the session.
        form->setIsNewUserRegister(newUser);
        navigation->pushViewController(form, false);
        env->settle();
        return form;
    }

    // Returns the texts of the notices under the form's background view. Tests compare the whole
    // list, so an extra notice fails them just as a missing one does.
    QStringList shown(KTEditMyInfo* form) { return notices(form->backGroundView()); }

    // The avatar sheet, 0.5 s after the tap on the avatar.
    KTActionSheet* openSheet(KTEditMyInfo* form)
    {
        tap(form->modifyHead());
        env->advance(0.5);
        return env->window->findChild<KTActionSheet*>();
    }

    // Picks `image` from the album through the sheet and the picker.
    void pickFromAlbum(KTEditMyInfo* form, const QImage& image)
    {
        // QVERIFY leaves a function with a plain return, which is why this helper is void. A
        // failed check in here is recorded and ends the helper, not the test that called it.
        KTActionSheet* sheet = openSheet(form);
        QVERIFY(sheet);
        // List position and button index run in opposite directions: position 0 is index 2 from
        // the bottom, position 1 is index 1. value() gives a null pointer for a position that does
        // not exist.
        tap(sheet->otherButtons().value(1));  // "从相册选择", index 1 from the bottom
        env->advance(0.35);
        auto* picker =
            qobject_cast<kit::ImagePicker*>(form->navigationController()->presentedViewController());
        QVERIFY(picker);
        // The crop step used below belongs to an editing picker, so this is checked before a
        // picture is handed over.
        QVERIFY(picker->allowsEditing());
        picker->pickImage(image);
        QVERIFY(picker->cropController());
        picker->cropController()->choose();  // the crop step's first frame: the centre square
        env->advance(0.35);
    }

    // A form ready to save: uploaded avatar, nickname, sex and birthday.
    KTEditMyInfo* filledForm()
    {
        auto* form = openForm(true);
        session().setAvatar(kAvatarUrl);
        form->nickName()->setText(QStringLiteral("小明2"));
        tap(form->sexButton(KTEditMyInfo::kWomanTag));
        // Calls the date picker's callback directly, without opening a picker. It fills in the
        // title and also marks the birthday as chosen, which the save check looks at.
        form->KTDatePickView_dateString(nullptr, QStringLiteral("1995-06-01"));
        return form;
    }

private slots:
    // Runs before each test and each data row. The old values differ from those that filledForm()
    // enters, so a test can tell whether the form took over, sent or stored a value.
    void init()
    {
        env = std::make_unique<AccountEnvironment>();
        session().setAccess_token(kToken);
        session().setNickname(QStringLiteral("旧名字"));
        session().setSex(QStringLiteral("1"));
        session().setBirthday(QStringLiteral("1990-01-01"));
        session().setAvatar(QStringLiteral("http://img.example/old.jpg"));
    }
    void cleanup()
    {
        // The providers and the input language are set through static or free functions and
        // outlive env. Without these resets a fake camera or a refused permission would carry over
        // into the next test.
        kit::ImagePicker::setCameraAvailabilityProvider(nullptr);
        kit::ImagePicker::setPhotoLibraryAuthorizationProvider(nullptr);
        kit::ImagePicker::setCameraAuthorizationProvider(nullptr);
        kit::setPrimaryInputLanguage({});
        env.reset();
    }

    void newUserFormStartsEmpty()
    {
        // The session still holds a nickname, sex "1" and a birthday from init(), so the empty
        // fields below show that a new user's form ignores them.
        auto* form = openForm(true);
        QCOMPARE(form->title(), QStringLiteral("完善信息"));
        QCOMPARE(form->nickName()->text(), QString());
        QCOMPARE(form->selectSex(), QStringLiteral("0"));
        QCOMPARE(form->dateButton()->currentTitle(), QString());
        QVERIFY(!form->isSelectedBirthday());
        QCOMPARE(session().avatar(), QStringLiteral("http://"));
        // Saving the untouched form reaches the avatar check first, hence a single notice although
        // the other fields are empty too.
        form->navigationItem()->rightBarButtonItem()->trigger();
        QCOMPARE(shown(form), QStringList{"请上传一张头像"});
    }

    // An existing account starts from the session, except the default nickname and the
    // avatar, which must be uploaded again on every opening.
    void existingAccountStartsFromTheSession_data()
    {
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("birthdayChosen");
        QTest::newRow("own name, birthday") << "阿杰"
                                            << "1990-01-01"
                                            << "阿杰" << true;
        // The default nickname is shown as an empty field, so it cannot be saved again without
        // typing a name.
        QTest::newRow("default name") << "Olvano用户"
                                      << "1990-01-01"
                                      << "" << true;
        QTest::newRow("no birthday") << "阿杰"
                                     << ""
                                     << "阿杰" << false;
    }
    void existingAccountStartsFromTheSession()
    {
        QFETCH(QString, nickname);
        QFETCH(QString, birthday);
        QFETCH(QString, shownName);
        QFETCH(bool, birthdayChosen);
        // Written before the form opens, since the fields are filled from the session at that
        // point. Sex stays at the "1" from init(), which is why the man button is expected in its
        // highlight colour.
        session().setNickname(nickname);
        session().setBirthday(birthday);
        auto* form = openForm(false);
        QCOMPARE(form->nickName()->text(), shownName);
        QCOMPARE(form->dateButton()->currentTitle(), birthday);
        QCOMPARE(form->isSelectedBirthday(), birthdayChosen);
        QCOMPARE(form->selectSex(), QStringLiteral("1"));
        QCOMPARE(form->sexButton(KTEditMyInfo::kManTag)->currentTitleColor(), kit::Color::rgb(96, 163, 230));
        QCOMPARE(form->sexButton(KTEditMyInfo::kWomanTag)->currentTitleColor(), kit::Color::darkGray());
        QCOMPARE(session().avatar(), QStringLiteral("http://"));
    }

    void sexButtonsSwitch()
    {
        auto* form = openForm(true);
        tap(form->sexButton(KTEditMyInfo::kManTag));
        tap(form->sexButton(KTEditMyInfo::kWomanTag));
        // The second tap on the same button must not clear the choice. The value goes "1", "2" and
        // stays "2".
        tap(form->sexButton(KTEditMyInfo::kWomanTag));
        QCOMPARE(form->selectSex(), QStringLiteral("2"));
        QCOMPARE(form->sexButton(KTEditMyInfo::kWomanTag)->currentTitleColor(),
                 kit::Color::rgb(248, 149, 171));
        QCOMPARE(form->sexButton(KTEditMyInfo::kManTag)->currentTitleColor(), kit::Color::darkGray());
    }

    // A ninth character is cut off, never half of a surrogate pair; a simplified-Chinese
    // composition is cut only once committed.
    void nicknameIsCutToEight()
    {
        auto* form = openForm(true);
        kit::TextField* field = form->nickName();
        type(field, QStringLiteral("abcdefghij"));
        QCOMPARE(field->text(), QStringLiteral("abcdefgh"));
        // Seven characters plus an emoji, which is two UTF-16 units, make nine units. A plain cut
        // at eight would keep the first half of the pair, so the emoji has to go as a whole and
        // seven characters remain.
        field->setText(QStringLiteral("abcdefg"));
        paste(field, QStringLiteral("😀"));
        QCOMPARE(field->text(), QStringLiteral("abcdefg"));

        // With this input language the form waits while marked text exists, because cutting in the
        // middle of a composition would disturb what the user is still spelling.
        kit::setPrimaryInputLanguage(QStringLiteral("zh-Hans"));
        field->setText(QStringLiteral("一二三四五六七"));
        // Moves the cursor to the end without selecting, so that the committed characters are
        // added after the seventh and do not replace any.
        field->editor()->end(false);
        QInputMethodEvent start(QStringLiteral("ba"), {});
        QCoreApplication::sendEvent(field->editor(), &start);
        QInputMethodEvent composing(QStringLiteral("shi"), {});
        // One event commits two characters and leaves "shi" in composition. The field then holds 7
        // + 2 = 9 characters, one over the limit, and must stay uncut because text is still
        // marked.
        composing.setCommitString(QStringLiteral("八九"));
        QCoreApplication::sendEvent(field->editor(), &composing);
        env->settle();
        QVERIFY(field->hasMarkedText());
        QCOMPARE(field->text(), QStringLiteral("一二三四五六七八九"));
        // An event without preedit text ends the composition. Its commit makes ten characters, and
        // the cut now due leaves the first eight, dropping the last two.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("十"));
        QCoreApplication::sendEvent(field->editor(), &commit);
        env->settle();
        QCOMPARE(field->text(), QStringLiteral("一二三四五六七八"));
    }

    // The checks run in order and stop at the first that fails; nothing is sent then.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("sex");
        QTest::addColumn<bool>("birthday");
        QTest::addColumn<QString>("refusal");  // empty: the edit is sent
        const QString url = kAvatarUrl;
        // Fails all four checks at once, so the avatar notice shows that this check comes first.
        // Each refusal row after it breaks a single condition.
        QTest::newRow("nothing yet") << "http://"
                                     << ""
                                     << "0" << false << "请上传一张头像";
        QTest::newRow("no nickname") << url << ""
                                     << "1" << true << "请输入昵称！";
        QTest::newRow("space") << url << "小 明"
                               << "1" << true << "昵称只能为英文，汉字和数字！";
        QTest::newRow("underscore") << url << "ming_1"
                                    << "1" << true << "昵称只能为英文，汉字和数字！";
        // Full-width letters are letters to Unicode but are refused here, so a general "is it a
        // letter" test would be too wide for the nickname check.
        QTest::newRow("full-width letter") << url << "ｍｉｎｇ"
                                           << "1" << true << "昵称只能为英文，汉字和数字！";
        QTest::newRow("emoji") << url << "明😀"
                               << "1" << true << "昵称只能为英文，汉字和数字！";
        QTest::newRow("no sex") << url << "小明"
                                << "0" << true << "请选择性别！";
        QTest::newRow("no birthday") << url << "小明"
                                     << "2" << false << "请选择生日！";
        QTest::newRow("letters and digits") << url << "Ming88"
                                            << "1" << true << "";
        QTest::newRow("ideographs") << url << "小明"
                                    << "2" << true << "";
        QTest::newRow("mixed") << url << "小明Ming1"
                               << "1" << true << "";
    }
    void saveChecks()
    {
        QFETCH(QString, avatar);
        QFETCH(QString, nickname);
        QFETCH(QString, sex);
        QFETCH(bool, birthday);
        QFETCH(QString, refusal);
        // A refusal by the server keeps the form open. Its message then appears as the notice,
        // which shows for the accepted rows that the edit went out and its answer was handled.
        account().on("/app/wifi/user/edituserinfo", Reply::json(result(-100, {{"msg", "失败"}})));
        auto* form = openForm(true);
        // Set after opening for the same reason as in filledForm(): the form has just overwritten
        // the avatar.
        session().setAvatar(avatar);
        form->nickName()->setText(nickname);
        form->setSelectSex(sex);
        if (birthday)
            form->KTDatePickView_dateString(nullptr, QStringLiteral("1995-06-01"));
        form->onClickRightButtonItem();
        if (refusal.isEmpty()) {
            // A non-empty path means that a request really arrived, as opposed to the wait ending
            // without one.
            QVERIFY(!account().waitForRequest("/app/wifi/user/edituserinfo").path.isEmpty());
            QVERIFY(env->waitForAnswer());
            QCOMPARE(shown(form), QStringList{"失败"});
        } else {
            QCOMPARE(shown(form), QStringList{refusal});
            // A request sent by mistake would need time to reach the server, so the log is checked
            // for emptiness only after this wait.
            QVERIFY(waitForAnswers([this] { env->settle(); }));
            QVERIFY(account().requests().isEmpty());
        }
    }

    // One profile edit with the four values; on success the nickname is stored, and 1.5 s
    // after "保存成功" the log-in screen is told and the stack returns to it, token kept.
    void saveSendsTheProfileAndReturnsToTheLogIn()
    {
        account().on("/app/wifi/user/edituserinfo", Reply::json(result(0)));
        auto* form = filledForm();
        int told = 0;
        QObject listener;
        kit::NotificationCenter::defaultCenter().addObserver(
            &listener, KTAccount::kKTEditMyInfoNotification, [&told](const kit::Notification& note) {
                // QVERIFY returns from the lambda here, so a notification that carries data leaves
                // the counter at 0 and the count check further down fails as well.
                QVERIFY(note.userInfo.isEmpty() && !note.object);
                ++told;
            });
        form->navigationItem()->rightBarButtonItem()->trigger();
        const RecordedRequest request = account().waitForRequest("/app/wifi/user/edituserinfo");
        // The token travels in the query string, while the profile itself is the JSON body.
        QCOMPARE(request.queryValue("token"), kToken);
        const QJsonObject body = request.json().toObject();
        QCOMPARE(body.value("nickname"), QJsonValue("小明2"));
        QCOMPARE(body.value("birthday"), QJsonValue("1995-06-01"));
        // The form keeps sex as the string "2" but sends it as a number, and the single avatar URL
        // goes out as an array of one.
        QCOMPARE(body.value("sex"), QJsonValue(2));
        QCOMPARE(body.value("avatars"), QJsonValue(QJsonArray{kAvatarUrl}));
        QVERIFY(env->waitForAnswer());
        QCOMPARE(session().nickname(), QStringLiteral("小明2"));
        // Only the nickname is copied to the session on success. Sex 2 was sent, yet the session
        // keeps the "1" from init().
        QCOMPARE(session().sex(), QStringLiteral("1"));
        QCOMPARE(shown(form), QStringList{"保存成功"});
        // Two steps of time: the 1.5 s bring the notification, and the further 0.35 s let the
        // return to the root finish before the stack is examined.
        env->advance(1.5);
        QCOMPARE(told, 1);
        env->advance(0.35);
        QCOMPARE(root->navigationController()->topViewController(), root);
        QCOMPARE(session().access_token(), kToken);
    }

    void saveFailuresKeepTheForm_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("notice");
        QTest::addColumn<QStringList>("toast");
        // A notice carries the server's own message and needs a readable refusal. Answers without
        // a usable result show nothing, and a dropped connection gives a toast instead, so the two
        // lists are kept apart.
        QTest::newRow("refused") << Reply::json(result(-21, {{"msg", "昵称被使用"}}))
                                 << QStringList{"昵称被使用"} << QStringList{};
        QTest::newRow("no Result") << Reply::json(QJsonObject{{"msg", "?"}}) << QStringList{}
                                   << QStringList{};
        QTest::newRow("not JSON") << Reply::text("<html/>") << QStringList{} << QStringList{};
        QTest::newRow("dropped") << Reply::drop() << QStringList{} << QStringList{"网络不太顺畅哦~"};
    }
    void saveFailuresKeepTheForm()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, notice);
        QFETCH(QStringList, toast);
        account().on("/app/wifi/user/edituserinfo", reply);
        auto* form = filledForm();
        form->onClickRightButtonItem();
        account().waitForRequest("/app/wifi/user/edituserinfo");
        QVERIFY(env->waitForAnswer());
        QCOMPARE(shown(form), notice);
        QCOMPARE(toasts(form->backGroundView()), toast);
        // Waits as long as a successful save takes before it leaves, so a form that wrongly closed
        // itself would be caught here.
        env->advance(1.5);
        QCOMPARE(form->navigationController()->topViewController(), form);
        QCOMPARE(session().nickname(), QStringLiteral("旧名字"));
        // The flag is still set after a failed save, so going back from here still counts as
        // leaving without saving.
        QVERIFY(form->isAccessTokenChanged());
    }

    // A picked photo is sent scaled to the screen's pixel width as JPEG; a success makes the
    // avatar valid and shows the picture once the notice closes.
    void pickedPhotoIsUploaded()
    {
        account().on("/app/wifi/user/uploadavatar", Reply::json(result(0, {{"avatar", kAvatarUrl}})));
        auto* form = openForm(true);
        // The photo is square, so the centre-square crop keeps all of it. The size 1600 x 1600
        // then identifies the picked picture in the checks at the end.
        QImage photo(1600, 1600, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        pickFromAlbum(form, photo);
        const RecordedRequest request = account().waitForRequest("/app/wifi/user/uploadavatar");
        QCOMPARE(request.queryValue("token"), kToken);
        QCOMPARE(request.parts.size(), 1);
        QCOMPARE(request.parts.first().name, QStringLiteral("avatar"));
        QBuffer bytes;
        bytes.setData(request.parts.first().body);
        QImageReader reader(&bytes);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // Only the uploaded copy is scaled. The form later shows the picture at its full 1600 x
        // 1600.
        QCOMPARE(reader.size().width(), int(kit::Screen::mainScreen().currentModeWidth()));
        QVERIFY(env->waitForAnswer());
        QCOMPARE(session().avatar(), kAvatarUrl);
        QCOMPARE(shown(form), QStringList{"头像上传成功"});
        // The session already has the new URL, but the old picture stays up while the notice is
        // showing. The change comes with the 1.5 s advanced next.
        QVERIFY(form->headImage()->image().size() != QSizeF(1600, 1600));
        env->advance(1.5);
        QCOMPARE(form->headImage()->image().size(), QSizeF(1600, 1600));
        // The flag is set again once the picker has gone. Uploading an avatar is not a save, so
        // leaving now would still log out.
        QVERIFY(form->isAccessTokenChanged());
    }

    void refusedUploadKeepsTheAvatarInvalid_data()
    {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QStringList>("notice");
        QTest::newRow("refused") << Reply::json(result(-52, {{"msg", "图片过大"}}))
                                 << QStringList{"图片过大"};
        // Has an avatar URL but no result code. The URL alone must not make the avatar valid, and
        // with no message there is no notice either.
        QTest::newRow("no Result") << Reply::json(QJsonObject{{"avatar", kAvatarUrl}}) << QStringList{};
        // The code is the string "0" where a number is expected, so it does not count as success.
        QTest::newRow("text Result") << Reply::json(QJsonObject{{"Result", "0"}, {"avatar", kAvatarUrl}})
                                     << QStringList{};
        QTest::newRow("not JSON") << Reply::text("<html/>") << QStringList{};
    }
    void refusedUploadKeepsTheAvatarInvalid()
    {
        QFETCH(Reply, reply);
        QFETCH(QStringList, notice);
        account().on("/app/wifi/user/uploadavatar", reply);
        auto* form = openForm(true);
        // Calls the upload step directly, as the outcome depends on the scripted answer and not on
        // how the picture was chosen.
        form->uploadHeaderImage(QImage(100, 100, QImage::Format_RGB32));
        account().waitForRequest("/app/wifi/user/uploadavatar");
        QVERIFY(env->waitForAnswer());
        QCOMPARE(shown(form), notice);
        QCOMPARE(session().avatar(), QStringLiteral("http://"));
    }

    // Leaving in any way but a save logs out; the photo picker covering the form does not.
    void leavingWithoutSavingLogsOut_data()
    {
        QTest::addColumn<bool>("throughPicker");
        QTest::newRow("back at once") << false;
        QTest::newRow("back after a cancelled picker") << true;
    }
    void leavingWithoutSavingLogsOut()
    {
        QFETCH(bool, throughPicker);
        auto* form = openForm(true);
        if (throughPicker) {
            KTActionSheet* sheet = openSheet(form);
            tap(sheet->otherButtons().value(1));
            env->settle();
            auto* picker =
                qobject_cast<kit::ImagePicker*>(form->navigationController()->presentedViewController());
            QVERIFY(picker);
            // The picker now covers the form, so the form has gone from view without being left.
            // The token is checked here and again after the cancel, because either change could
            // trigger the log-out by mistake.
            QCOMPARE(session().access_token(), kToken);
            picker->cancel();
            env->advance(0.35);
            QVERIFY(!form->navigationController()->presentedViewController());
            QCOMPARE(session().access_token(), kToken);
        }
        form->navigationItem()->leftBarButtonItem()->trigger();
        env->advance(0.35);
        QCOMPARE(root->navigationController()->topViewController(), root);
        // Logging out stores the string "0" as the token, not an empty one.
        QCOMPARE(session().access_token(), QStringLiteral("0"));
    }

    void noCameraOpensNothing()
    {
        auto* form = openForm(true);
        KTActionSheet* sheet = openSheet(form);
        tap(sheet->otherButtons().value(0));  // "拍照", index 2 from the bottom
        env->settle();
        QCOMPARE(shown(form), QStringList{"打开相机失败!"});
        // The album picker is presented by the navigation controller and the camera picker by the
        // form itself, so both are asked.
        QVERIFY(!form->navigationController()->presentedViewController());
        QVERIFY(!form->presentedViewController());
    }

    // A camera that the picker offers but that takes no picture closes the picker again; a
    // refused camera access is asked for over the picker.
    void cameraPickerWithRefusedAccess()
    {
        // The two providers answer different questions: whether a camera exists, and whether it
        // may be used. With true and Restricted the form gets past the first one, opens the picker
        // and then asks for access.
        kit::ImagePicker::setCameraAvailabilityProvider([] { return true; });
        kit::ImagePicker::setCameraAuthorizationProvider([] { return kit::ImagePicker::Restricted; });
        auto* form = openForm(true);
        KTActionSheet* sheet = openSheet(form);
        tap(sheet->otherButtons().value(0));
        auto* picker = qobject_cast<kit::ImagePicker*>(form->presentedViewController());
        QVERIFY(picker);
        QCOMPARE(picker->sourceType(), kit::ImagePicker::SourceTypeCamera);
        // Cleared while the picker covers the form, so that its disappearance is not taken for
        // leaving. It is set again when the picker closes, which the test uses below as the sign
        // that this has happened.
        QVERIFY(!form->isAccessTokenChanged());
        const QList<KTAlertView*> shownDialogs = dialogs(env->window.get());
        QCOMPARE(shownDialogs.size(), 1);
        QCOMPARE(shownDialogs.first()->alertViewContentText()->text(),
                 QStringLiteral("请开启访问相机的权限。"));
        tap(shownDialogs.first()->confirmButton());
        env->settle();
        QVERIFY(dialogs(env->window.get()).isEmpty());
        // This machine has no camera: the capture fails and the picker goes.
        QTRY_VERIFY(form->isAccessTokenChanged());
        env->advance(0.35);
        QVERIFY(!form->presentedViewController());
        QCOMPARE(session().access_token(), kToken);
        kit::ImagePicker::setCameraAuthorizationProvider(nullptr);
    }

    // Refused album access: the picker still opens, with the dialog over it.
    void refusedAlbumAccessAsksForIt()
    {
        kit::ImagePicker::setPhotoLibraryAuthorizationProvider([] { return kit::ImagePicker::Denied; });
        auto* form = openForm(true);
        KTActionSheet* sheet = openSheet(form);
        tap(sheet->otherButtons().value(1));
        env->settle();
        // Here the picker hangs on the navigation controller, unlike the camera picker, which the
        // form presents itself.
        QVERIFY(qobject_cast<kit::ImagePicker*>(form->navigationController()->presentedViewController()));
        const QList<KTAlertView*> shownDialogs = dialogs(env->window.get());
        QCOMPARE(shownDialogs.size(), 1);
        QCOMPARE(shownDialogs.first()->alertViewContentText()->text(),
                 QStringLiteral("请开启访问相册的权限。"));
        QCOMPARE(shownDialogs.first()->confirmButton()->currentTitle(), QStringLiteral("前往"));
        // Declining closes the dialog, and the test ends without following the confirm button
        // whose title was just checked.
        tap(shownDialogs.first()->cancelButton());
        env->settle();
        QVERIFY(dialogs(env->window.get()).isEmpty());
    }

    // On a short screen the birthday row is kept above the picker; choosing a date sets it
    // and scrolls back.
    void birthdayPicker()
    {
        // Chosen before the form is created, so the form is built for the 480-high screen that the
        // sum below assumes.
        kit::Screen::mainScreen().setSize(kit::Screen::kSize35);
        auto* form = openForm(true);
        tap(form->dateButton());
        env->advance(0.3);
        auto* picker = env->window->findChild<KTDatePickView*>();
        QVERIFY(picker);
        // The space left under the birthday row. If the row ended at 300, it would be 480 - 300 -
        // 64 = 116, and the view would have to scroll by 256 - 116 = 140 to keep the row visible.
        const double freeHeight = 480 - form->birthdayLine()->frame().bottom() - 64;
        QCOMPARE(form->backGroundView()->contentOffset(), QPointF(0, 256 - freeHeight));
        // The time of day does not show up in the title, which holds the date alone as year, month
        // and day with leading zeros.
        picker->datePicker()->setDate(QDateTime(QDate(1992, 3, 4), QTime(12, 0)));
        tap(picker->complete());
        QCOMPARE(form->dateButton()->currentTitle(), QStringLiteral("1992-03-04"));
        QVERIFY(form->isSelectedBirthday());
        QCOMPARE(form->backGroundView()->contentOffset(), QPointF(0, 0));
        // The main screen is shared between tests and cleanup() does not restore its size, so the
        // test does so itself.
        kit::Screen::mainScreen().reset();
    }
};

// The class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included in
// this same file, after the class.
KT_TEST(TestKTEditMyInfo)
#include "tst_KTEditMyInfo.moc"
