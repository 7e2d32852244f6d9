#include "ProfileEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTCityToID.h"
#include "Common/KTUtility.h"
#include "Profile/KTBirthday.h"
#include "Profile/KTEditMyInfoInterestsButton.h"
#include "Profile/KTEditMyInfoTabelHeaderView.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTHometown.h"
#include "Profile/KTLocation.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "Profile/KTMyInfoTableHeaderView.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTNickname.h"
#include "Profile/KTQQNumber.h"
#include "Profile/KTSex.h"
#include "Profile/KTSign.h"
#include "Profile/KTUserInfo.h"
#include "kit/core/Files.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "support/TestRegistry.h"

#include <QJsonArray>
#include <QTest>

using kt::test::ProfileEnvironment;
using kt::test::RecordedRequest;
using kt::test::Reply;
namespace fx = kt::test::fixtures;
using Editor = KTEditMyInfoViewController;

namespace {

// Entry of a photo slot that holds no photo. It pads the editor's list to four, keeps the other
// photos in their places after a delete, and is left out of the saved list.
const QString kong = QStringLiteral("kong");

// Numbers start at 1, so photo(1) is the main photo of a list made by photos(). The http scheme
// matters: sheetPerEntry expects an https address to open no sheet at all.
QString photo(int n)
{
    return QStringLiteral("http://127.0.0.1/photos/%1.jpg").arg(n);
}

// photos(2) gives photo(1) and photo(2); photos(0) gives an empty list, which stands for a record
// without photos.
QStringList photos(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << photo(i);
    return list;
}

// Profile values cached under the user's name. A missing entry becomes an empty object, so
// isEmpty() on the result also shows that nothing has been cached, as the failed saves expect.
QJsonObject cache()
{
    return KTUtility::getUserDefaults(ProfileEnvironment::kUsername).toObject();
}

// A value that is not an array gives an empty list, and an element that is not a string gives an
// empty string, so a wrong shape shows up as a failed comparison.
QStringList strings(const QJsonValue& list)
{
    QStringList out;
    for (const QJsonValue& v : list.toArray())
        out << v.toString();
    return out;
}

// The offered batch as the tags show it.
QStringList offered(KTEditMyInfoViewController* editor)
{
    QStringList out;
    for (KTEditMyInfoInterestsButton* tag : editor->tableViewFootView()->buttonInterestModelArray())
        out << tag->titleForState(kit::ControlStateNormal);
    return out;
}

// Picture of an empty small slot. The main slot gets a different one when the header is refreshed
// from a list, see slotsHeader.
kit::Image addImage()
{
    return kit::Image::named("EditMyInfoHeaderIconAdd");
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so neither
// photos, session changes nor recorded requests carry over from one row to the next.
class TestKTEditMyInfoViewController : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileEnvironment> env;
    // Records the editor gave back through the completion that open() installs. Its size counts
    // the hand-overs; save() installs a completion of its own, so nothing is added here after
    // that.
    QList<std::shared_ptr<KTMyInforModel>> handed;

    // Own-profile fixture with its photos replaced by numbered ones. The rest stays as the fixture
    // has it, and tests rely on that: a score of 80 and five interests.
    std::shared_ptr<KTMyInforModel> demo(int photoCount = 3)
    {
        auto record = KTMyInforModel::detailWithNSDictionary(fx::ownProfileReply());
        record->setAvatars(photos(photoCount));
        return record;
    }
    // Returns once the interest request sent on opening has been answered, so later steps don't
    // race with it. A timeout marks the test as failed but the editor is still returned, because
    // qFail does not leave the function.
    Editor* open(const std::shared_ptr<KTMyInforModel>& record)
    {
        auto* editor = new Editor;
        editor->setMyInfoModel(record);
        editor->setMyInfoBlcok([this](const std::shared_ptr<KTMyInforModel>& r) { handed << r; });
        env->nav->pushViewController(editor, false);
        env->settle();
        // Waiting for the request first is needed: before it is sent the network indicator is off
        // too, and the second wait would end too early.
        const bool asked =
            QTest::qWaitFor([&] { return !env->requests("getinterests").isEmpty(); }, kt::test::kWaitMs);
        const bool answered = QTest::qWaitFor(
            [&] {
                // The comma operator runs settle() on each poll and yields only the indicator's
                // state, so pending work goes on while waiting.
                return env->settle(),
                       !kit::Application::sharedApplication().isNetworkActivityIndicatorVisible();
            },
            kt::test::kWaitMs);
        if (!asked || !answered)
            QTest::qFail("the interest list was not asked and answered", __FILE__, __LINE__);
        return editor;
    }
    // Taps a slot as a user would and returns the sheet that opens, or null when the entry offers
    // none.
    KTActionSheet* tapSlot(Editor* editor, int slot)
    {
        // Sheets from earlier taps are removed first; otherwise a tap that opens nothing would
        // return the previous sheet. The loop walks a list of its own, so deleting the widgets
        // does not disturb it.
        for (KTActionSheet* old : env->window->findChildren<KTActionSheet*>())
            delete old;
        editor->editMyInfoHeaderView()->iconButtonArray().at(slot)->sendActionsForControlEvents(
            kit::ControlEventTouchUpInside);
        env->settle();
        const auto sheets = env->window->findChildren<KTActionSheet*>();
        return sheets.isEmpty() ? nullptr : sheets.last();
    }
    // Button titles in the sheet's order, without cancel. A null sheet gives an empty list, which
    // is how sheetPerEntry expresses that no sheet opened.
    static QStringList titles(KTActionSheet* sheet)
    {
        QStringList out;
        if (sheet)
            for (kit::Button* b : sheet->otherButtons())
                out << b->titleForState(kit::ControlStateNormal);
        return out;
    }
    // Looks a dialog up by its tag, as several alerts can hang under the window; null when none
    // with that tag is there.
    KTAlertView* dialog(int tag)
    {
        for (KTAlertView* alert : env->window->findChildren<KTAlertView*>())
            if (alert->tag() == tag)
                return alert;
        return nullptr;
    }

private slots:
    // The offered interests are stored under a key of their own, apart from the user's cache. A
    // batch left from another test would replace the built-in list that interestListFailures
    // expects when nothing is stored.
    void init()
    {
        env = std::make_unique<ProfileEnvironment>();
        handed.clear();
        KTUtility::removeObjectForKey(Editor::kUserInterests);
    }
    void cleanup()
    {
        env.reset();
        KTUtility::removeObjectForKey(Editor::kUserInterests);
    }

    // Fewer than four photos are padded to four entries, so two photos give photo(1), photo(2),
    // kong, kong. More than four are kept rather than cut.
    void slotList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("slotEntries");
        QTest::newRow("0") << 0 << QStringList{kong, kong, kong, kong};
        QTest::newRow("2") << 2 << QStringList{photo(1), photo(2), kong, kong};
        QTest::newRow("4") << 4 << photos(4);
        QTest::newRow("5 stay whole") << 5 << photos(5);
    }
    void slotList()
    {
        QFETCH(int, count);
        QFETCH(QStringList, slotEntries);
        // The editor is never pushed here: setting the record alone must build the slot list.
        Editor editor;
        editor.setMyInfoModel(demo(count));
        QCOMPARE(editor.iconArray(), slotEntries);
        // The list to compare against on saving holds the photos alone, without padding.
        QCOMPARE(editor.oldIconsArray(), photos(count));
    }

    // The slot's entry decides the sheet: an empty one offers camera and album, an http photo
    // offers delete, and outside slot 0 also becoming the main photo. An https address or a file
    // path offers nothing.
    void sheetPerEntry_data()
    {
        QTest::addColumn<QStringList>("avatars");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("rows");
        // One photo is padded to four entries, so slot 2 holds kong.
        QTest::newRow("empty") << photos(1) << 2 << QStringList{"拍照", "相册"};
        QTest::newRow("main photo") << photos(2) << 0 << QStringList{"删除"};
        QTest::newRow("photo in slot 1") << photos(2) << 1 << QStringList{"成为主头像", "删除"};
        QTest::newRow("photo in slot 3") << photos(4) << 3 << QStringList{"成为主头像", "删除"};
        QTest::newRow("https") << QStringList{photo(1), "https://127.0.0.1/p.jpg"} << 1 << QStringList{};
        QTest::newRow("a path") << QStringList{photo(1), "/tmp/p.jpg"} << 1 << QStringList{};
    }
    void sheetPerEntry()
    {
        QFETCH(QStringList, avatars);
        QFETCH(int, slot);
        QFETCH(QStringList, rows);
        auto record = demo();
        record->setAvatars(avatars);
        Editor* editor = open(record);
        QCOMPARE(titles(tapSlot(editor, slot)), rows);
        // The tapped slot is remembered even in the rows where no sheet opens.
        QCOMPARE(editor->iconButtonIndex(), slot);
    }

    // One run through the photo actions, each step starting from the list the previous one left.
    // The first two go through the sheet's buttons; the later ones call the delegate method with
    // the button index, where 1 is delete and 2 makes the photo the main one.
    void slotActions()
    {
        Editor* editor = open(demo(4));
        // Bottom-up: 1 is "删除" just above cancel.
        KTActionSheet* sheet = tapSlot(editor, 2);
        sheet->onClickOthersButton(sheet->otherButtons().last());
        env->settle();
        // Deleting puts kong in the slot instead of closing the gap, so photo(4) stays in slot 3.
        QCOMPARE(editor->iconArray(), (QStringList{photo(1), photo(2), kong, photo(4)}));
        QVERIFY(editor->isRevesied());
        QVERIFY(editor->editMyInfoHeaderView()->iconButton2()->imageForState(kit::ControlStateNormal) ==
                addImage());
        // "成为主头像" swaps with the main photo.
        sheet = tapSlot(editor, 3);
        // Slots 0 and 3 trade places: photo(4) comes to the front and photo(1) goes to slot 3.
        sheet->onClickOthersButton(sheet->otherButtons().first());
        QCOMPARE(editor->iconArray(), (QStringList{photo(4), photo(2), kong, photo(1)}));
        // With slot 0 empty the photo moves there.
        editor->KTActionSheet_clickedButtonAtIndex(tapSlot(editor, 0), 1);
        // Deleting the main photo does not move another one up; slot 0 just becomes empty.
        QCOMPARE(editor->iconArray(), (QStringList{kong, photo(2), kong, photo(1)}));
        // With nothing to swap, photo(2) moves to slot 0 and its old slot 1 becomes kong.
        editor->KTActionSheet_clickedButtonAtIndex(tapSlot(editor, 1), 2);
        QCOMPARE(editor->iconArray(), (QStringList{photo(2), kong, kong, photo(1)}));
        // Removes photo(1) from slot 3, which leaves photo(2) as the only photo for the next step.
        editor->KTActionSheet_clickedButtonAtIndex(tapSlot(editor, 3), 1);
        // The last photo stays.
        editor->KTActionSheet_clickedButtonAtIndex(tapSlot(editor, 0), 1);
        // The refused delete changes nothing in the list and gives exactly one notice.
        QCOMPARE(editor->iconArray(), (QStringList{photo(2), kong, kong, kong}));
        QCOMPARE(env->notices(), QStringList{"请至少保留一张图片"});
    }

    // Slot 3 takes the address only when Result is 0 and an avatar came with it. A refusal shows
    // its msg as a notice, -2 also resets the access token, and a dropped connection gives a toast
    // instead. An answer that is no dictionary passes silently.
    void uploads_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("relogin");
        const QString url = "http://127.0.0.1/uploads/1.jpg";
        QTest::newRow("0") << false << QJsonValue(QJsonObject{{"Result", 0}, {"avatar", url}}) << url << ""
                           << "" << false;
        // Result may come as text as well as a number; "0" counts as success, but without an
        // avatar the slot stays empty.
        QTest::newRow("0 without avatar") << false << QJsonValue(QJsonObject{{"Result", "0"}}) << kong << ""
                                          << "" << false;
        QTest::newRow("0 with null avatar")
            << false << QJsonValue(QJsonObject{{"Result", 0}, {"avatar", QJsonValue::Null}}) << kong << ""
            << "" << false;
        QTest::newRow("-2") << false << QJsonValue(QJsonObject{{"Result", -2}, {"msg", "过期"}}) << kong
                            << "过期"
                            << "" << true;
        QTest::newRow("other") << false << QJsonValue(QJsonObject{{"Result", 3}, {"msg", "太大"}}) << kong
                               << "太大"
                               << "" << false;
        QTest::newRow("no dictionary") << false << QJsonValue("x") << kong << ""
                                       << "" << false;
        QTest::newRow("transfer") << true << QJsonValue() << kong << ""
                                  << "网络不太顺畅哦~" << false;
    }
    void uploads()
    {
        QFETCH(bool, drop);
        QFETCH(QJsonValue, reply);
        QFETCH(QString, slot);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(bool, relogin);
        env->account.on(ProfileEnvironment::path("uploadavatar"), drop ? Reply::drop() : Reply::json(reply));
        Editor* editor = open(demo(3));
        // Three photos leave slot 3 as the padded empty one, so a change there can only come from
        // the upload.
        editor->uploadPhotoWith(QByteArray("jpeg"), 3);
        env->waitForAnswer(1, "uploadavatar");
        QCOMPARE(env->requests("uploadavatar").first().parts.first().name, QString("avatar"));
        QCOMPARE(editor->iconArray().at(3), slot);
        // An upload counts as an unsaved edit only when it brought an address; a failed one must
        // not make the editor ask on leaving.
        QCOMPARE(editor->isRevesied(), slot != kong);
        QCOMPARE(env->notices().join("|"), notice);
        QCOMPARE(env->toasts().join("|"), toast);
        // The token is read after 1.6 virtual seconds, so a reset that comes with a delay is
        // caught too, and so is one that should not happen.
        env->clock.advance(1.6);
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().access_token() == "0", relogin);
    }

    // Only an answer with Result 0 saves. The "no Result" row shows that a missing Result is a
    // failure whose msg is still shown; an empty array, being no dictionary, fails without a
    // message.
    void save_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("relogin");
        QTest::newRow("0") << false << QJsonValue(QJsonObject{{"Result", 0}}) << true << "修改成功"
                           << "" << false;
        QTest::newRow("-2") << false << QJsonValue(QJsonObject{{"Result", "-2"}, {"msg", "过期"}}) << false
                            << "过期"
                            << "" << true;
        QTest::newRow("other") << false << QJsonValue(QJsonObject{{"Result", 4}, {"msg", "不行"}}) << false
                               << "不行"
                               << "" << false;
        QTest::newRow("no Result") << false << QJsonValue(QJsonObject{{"msg", "?"}}) << false << "?"
                                   << "" << false;
        QTest::newRow("no dictionary") << false << QJsonValue(QJsonArray{}) << false << ""
                                       << "" << false;
        QTest::newRow("transfer") << true << QJsonValue() << false << ""
                                  << "网络不太顺畅哦~" << false;
    }
    // Saves a changed photo list and checks both ends: after success the record, session and cache
    // agree before the completion runs; after failure none of them has changed and the edit is
    // still pending.
    void save()
    {
        QFETCH(bool, drop);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, saved);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(bool, relogin);
        env->account.on(ProfileEnvironment::path("edituserinfo"), drop ? Reply::drop() : Reply::json(reply));
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // A known old value, so the failing rows can prove that the session's photo was left
        // alone.
        session.setAvatar("old.jpg");
        auto record = demo(3);
        // The text "(null)" stands for no birthday. After a successful save the session's
        // 1980-01-01 must have become empty, not the literal text.
        record->birthday = "(null)";
        session.setBirthday("1980-01-01");
        Editor* editor = open(record);
        // Empties the main slot of three photos, giving kong, photo(2), photo(3), kong. Saving
        // then has to drop both the gap in front and the padding behind.
        editor->deleteIconWithButtonIndex(0);
        const QStringList slotEntries = {kong, photo(2), photo(3), kong};
        QCOMPARE(editor->iconArray(), slotEntries);
        // What the completion sees has happened already; the notice comes after it.
        QStringList seen;
        // Replaces the completion set by open() and takes a snapshot of the state at the moment it
        // is called; checking afterwards could not tell the order of the steps.
        editor->setMyInfoBlcok([&](const std::shared_ptr<KTMyInforModel>& r) {
            seen << session.avatar() << r->avatars().join(",") << r->integrities << session.birthday()
                 << strings(cache().value("avatars")).join(",") << env->notices().join("|");
        });
        editor->saveMyInfo();
        env->waitForAnswer(1, "edituserinfo");
        // Comparing the whole object also shows that no other field is sent: just the filled slots
        // in order and the interests.
        QCOMPARE(env->requests("edituserinfo").first().json().toObject(),
                 (QJsonObject{{"avatars", QJsonArray{photo(2), photo(3)}},
                              {"interests", QJsonArray{"旅行", "摄影", "美食", "电影", "跑步"}}}));
        QCOMPARE(env->notices().join("|"), notice);
        QCOMPARE(env->toasts().join("|"), toast);
        if (saved) {
            const QString saved = photo(2) + "," + photo(3);
            // The first remaining photo has become the main one. The score stays 80 because there
            // were photos and interests before and after, and the closing empty string shows that
            // the notice had not yet appeared.
            QCOMPARE(seen, (QStringList{photo(2), saved, "80", QString(), saved, ""}));
            // After a save the slot list is the saved list itself, two entries without padding.
            QCOMPARE(editor->iconArray(), (QStringList{photo(2), photo(3)}));
            QCOMPARE(record->avatar(), photo(2));
            QCOMPARE(cache().value("integrities").toString(), QString("80"));
            QCOMPARE(strings(cache().value("interests")).size(), 5);
            QVERIFY(!editor->isRevesied());
            // The editor is still on top right after the success notice and leaves only when the
            // virtual clock moves on.
            QCOMPARE(env->top(), editor);
            env->clock.advance(1.6);
            env->settle();
            QVERIFY(env->top() != editor);
        } else {
            // A failed save must leave the edit as it was, so the user can try again: the slots
            // and the unsaved mark stay, while record, session and cache keep their old state.
            QVERIFY(seen.isEmpty());
            QCOMPARE(editor->iconArray(), slotEntries);
            QVERIFY(editor->isRevesied());
            QCOMPARE(record->avatars(), photos(3));
            QCOMPARE(session.avatar(), QString("old.jpg"));
            QVERIFY(cache().isEmpty());
            env->clock.advance(1.6);
            QCOMPARE(session.access_token() == "0", relogin);
        }
    }

    // Each row starts from 80. Only a change between none and some counts: losing the last
    // interest takes 10 (70), gaining a first one adds 10 (90), and two photos where there were
    // none add 20 (100). Swapping or adding to what was there leaves 80.
    void scoreOnSave_data()
    {
        QTest::addColumn<QStringList>("oldInterests");
        QTest::addColumn<QStringList>("interests");
        QTest::addColumn<QStringList>("oldPhotos");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<int>("score");
        const QStringList some{"电影"};
        QTest::newRow("nothing changed") << some << some << photos(1) << photos(1) << 80;
        QTest::newRow("interests to none") << some << QStringList{} << photos(1) << photos(1) << 70;
        QTest::newRow("interests from none") << QStringList{} << some << photos(1) << photos(1) << 90;
        QTest::newRow("other interests") << some << QStringList{"音乐"} << photos(1) << photos(1) << 80;
        QTest::newRow("photos when there were none") << some << some << QStringList{} << photos(2) << 100;
        QTest::newRow("photos when there were some") << some << some << photos(1) << photos(2) << 80;
    }
    void scoreOnSave()
    {
        QFETCH(QStringList, oldInterests);
        QFETCH(QStringList, interests);
        QFETCH(QStringList, oldPhotos);
        QFETCH(QStringList, saved);
        QFETCH(int, score);
        QCOMPARE(Editor::scoreAfterSave(80, oldInterests, interests, oldPhotos, saved), qint64(score));
    }

    // One row per field. Filling an empty field adds 10 to the fixture's 80, changing a filled one
    // adds nothing. Empty can be written in several ways: no text, "(null)", "<null>" or, for the
    // home town, a single space.
    void rowsOpenTheirEditors_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("shown");  // the row's value after the save
        QTest::addColumn<int>("score");
        QTest::newRow("nickname from empty") << 0 << ""
                                             << "KTNickname"
                                             << "新名字" << 90;
        QTest::newRow("sex changed") << 1 << "1"
                                     << "KTSex"
                                     << "女" << 80;
        QTest::newRow("birthday from (null)") << 2 << "(null)"
                                              << "KTBirthday"
                                              << "1991-01-02" << 90;
        // For the sign a single space counts as filled, unlike the home town below, so the score
        // stays 80.
        QTest::newRow("sign from a blank") << 3 << " "
                                           << "KTSign"
                                           << "新签名" << 80;
        QTest::newRow("QQ from <null>") << 4 << "<null>"
                                        << "KTQQNumber"
                                        << "123456" << 90;
        // The company row opens the nickname editor too; isEditeCompany() tells the two uses
        // apart.
        QTest::newRow("company changed") << 5 << "热点科技"
                                         << "KTNickname"
                                         << "新名字" << 80;
        QTest::newRow("home town from none") << 6 << " "
                                             << "KTHometown"
                                             << "广东省   深圳市" << 90;
        QTest::newRow("location changed") << 7 << "广东省   深圳市"
                                          << "KTLocation"
                                          << "北京市   东城区" << 80;
    }
    // Goes from the tapped row through its editor and back: the editor must receive the stored
    // text unchanged, and after its save the record, the row's cell, the score label and the cache
    // must show the new value.
    void rowsOpenTheirEditors()
    {
        QFETCH(int, row);
        QFETCH(QString, old);
        QFETCH(QString, editor);
        QFETCH(QString, shown);
        QFETCH(int, score);
        auto record = demo();
        // The order follows the row numbers 0 to 7, so the row index picks the field to overwrite.
        // Reordering the rows means reordering this list.
        QString* fields[] = {&record->nickname, &record->sex,     &record->birthday, &record->sign,
                             &record->QQ,       &record->company, &record->hometown, &record->location};
        *fields[row] = old;
        Editor* screen = open(record);
        kit::TableView* table = screen->editMyInfoTableView();
        QCOMPARE(table->numberOfRowsInSection(0), 8);
        screen->fieldRows()->didSelectRowAtIndexPath(table, {0, row});
        env->settle();
        kit::ViewController* top = env->top();
        QCOMPARE(top->className(), editor);
        if (auto* nickname = qobject_cast<KTNickname*>(top)) {
            QCOMPARE(nickname->isEditeCompany(), row == 5);
            QCOMPARE(nickname->textField()->text(), old);
            nickname->textField()->setText("新名字");
        } else if (auto* sex = qobject_cast<KTSex*>(top)) {
            QCOMPARE(sex->sex(), old);
            // The second row of the table is 女, the value the record's row must show afterwards.
            sex->didSelectRowAtIndexPath(sex->sexTable(), {0, 1});
        } else if (auto* birthday = qobject_cast<KTBirthday*>(top)) {
            QCOMPARE(birthday->birthday(), old);
            birthday->datePicker()->setDate(QDateTime(QDate(1991, 1, 2), QTime(0, 0)));
        } else if (auto* sign = qobject_cast<KTSign*>(top)) {
            QCOMPARE(sign->signTextView()->text(), old);
            sign->signTextView()->setText("新签名");
        } else if (auto* qq = qobject_cast<KTQQNumber*>(top)) {
            QCOMPARE(qq->qqTextField()->text(), old);
            qq->qqTextField()->setText("123456");
        } else if (auto* hometown = qobject_cast<KTHometown*>(top)) {
            QCOMPARE(hometown->hometown(), old);
            // The province must be chosen first: the index of 深圳市 is looked up in the city list
            // that belongs to the chosen province.
            hometown->didSelectRowAtIndexPath(hometown->provinceTable(),
                                              {0, int(KTCityToID::privinceArray().indexOf("广东省"))});
            hometown->didSelectRowAtIndexPath(hometown->cityTable(),
                                              {0, int(hometown->cityOfProvinceArray().indexOf("深圳市"))});
        } else if (auto* location = qobject_cast<KTLocation*>(top)) {
            QCOMPARE(location->location(), old);
            // The first province and its first city are 北京市 and 东城区.
            location->didSelectRowAtIndexPath(location->provinceTable(), {0, 0});
            location->didSelectRowAtIndexPath(location->cityTable(), {0, 0});
        }
        // The class name was compared above and a mismatch ends the test there, so the cast is
        // reached only with one of the field editors.
        static_cast<KTFieldEditor*>(top)->save();
        env->waitForAnswer(1, "edituserinfo");
        // A field editor closes by itself some time after a successful save; moving the clock 1.6
        // seconds brings the profile editor back on top.
        env->clock.advance(1.6);
        env->settle();
        QCOMPARE(env->top(), screen);
        QCOMPARE(KTProfileFieldRows::rowValue(*record, row), shown);
        // The lower rows may lie outside the visible part, so the row is scrolled into view before
        // its cell is asked for.
        table->scrollToRowAtIndexPath({0, row}, kit::TableView::ScrollPositionNone, false);
        env->settle();
        kit::TableViewCell* cell = table->cellForRowAtIndexPath({0, row});
        QVERIFY(cell);
        QCOMPARE(cell->detailTextLabel()->text(), shown);
        QCOMPARE(record->integrities, QString::number(score));
        QCOMPARE(screen->fieldRows()->headerView()->percentLabel()->text(),
                 QStringLiteral("完整度%1%").arg(score));
        // The score is cached at once when it changed; the field under its own key.
        QCOMPARE(cache().value("integrities").toString(), score == 80 ? QString() : QString::number(score));
        // Field edits are no photo or interest change: back hands the record over at once.
        QVERIFY(!screen->isRevesied());
        screen->onClickLeftButtonItem();
        QCOMPARE(handed.size(), 1);
    }

    // The label shows the real score of 110%, while its colour is the one for 100.
    void aScoreOver100ShowsInFull()
    {
        auto record = demo();
        record->integrities = "110";
        Editor* editor = open(record);
        QCOMPARE(editor->fieldRows()->headerView()->percentLabel()->text(), QString("完整度110%"));
        QCOMPARE(editor->fieldRows()->headerView()->percentLabel()->backgroundColor(),
                 KTMyInforModel::percentLabelTextColorWithIntegrities("100"));
    }

    // Opening asks for 12 interests, shows the first batch and stores it. The change button
    // fetches the next batch in its place.
    void interestList()
    {
        Editor* editor = open(demo());
        const RecordedRequest first = env->requests("getinterests").first();
        QCOMPARE(first.queryValue("num"), QString("12"));
        QCOMPARE(offered(editor), strings(fx::interestBatch(0)));
        QCOMPARE(strings(KTUtility::getUserDefaults(Editor::kUserInterests)), strings(fx::interestBatch(0)));
        // "换一批".
        editor->tableViewFootView()->changeInterestButton()->sendActionsForControlEvents(
            kit::ControlEventTouchUpInside);
        // The comma expression is evaluated again on each try, so settle() lets the answer come in
        // before the tags are read.
        QTRY_COMPARE((env->settle(), offered(editor)), strings(fx::interestBatch(1)));
    }

    // What the tags fall back to when no usable batch arrives: the stored one if there is one,
    // else the built-in list.
    void interestListFailures_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<int>("requests");  // 0: one call, however often the transport tries it
        QTest::addColumn<bool>("fromStore");
        // Four requests are the first call and three repeats. Success without a proper list, in
        // the next row, is not repeated.
        QTest::newRow("refused: three repeats")
            << false << QJsonValue(QJsonObject{{"Result", 1}}) << false << 4 << false;
        QTest::newRow("interests no list")
            << false << QJsonValue(QJsonObject{{"Result", 0}, {"interests", "x"}}) << false << 1 << false;
        QTest::newRow("transfer, stored batch") << true << QJsonValue() << true << 0 << true;
        QTest::newRow("transfer, nothing stored") << true << QJsonValue() << false << 0 << false;
    }
    void interestListFailures()
    {
        QFETCH(bool, drop);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, stored);
        QFETCH(int, requests);
        QFETCH(bool, fromStore);
        const QJsonArray batch = fx::interestBatch(2);
        // Must be in place before open(), because the editor asks for its interests on opening.
        if (stored)
            KTUtility::setUserDefaults(batch, Editor::kUserInterests);
        env->account.on(ProfileEnvironment::path("getinterests"), drop ? Reply::drop() : Reply::json(reply));
        Editor* editor = open(demo());
        // A dropped connection is tried again by the transport itself (a new connection for
        // the same call), so only the screen's own repeats are counted: none after a failure,
        // which reports once.
        if (requests > 0)
            QTRY_COMPARE(env->requests("getinterests").size(), requests);
        // Joining the toasts also checks their number: a second one would double the text. A
        // refusal or a wrong shape shows none.
        QCOMPARE(env->toasts().join(""), drop ? QString("网络不太顺畅哦~") : QString());
        // The count so far is kept and compared after five more virtual seconds, which shows that
        // no delayed repeat is still waiting.
        const qsizetype sent = env->requests("getinterests").size();
        env->clock.advance(5);
        env->settle();
        QCOMPARE(env->requests("getinterests").size(), sent);
        QVERIFY(!kit::Application::sharedApplication().isNetworkActivityIndicatorVisible());
        QCOMPARE(offered(editor), fromStore ? strings(batch) : KTMyInfoInterestsView::builtInInterests());
        // A failed fetch neither writes the store nor clears a batch that was already there.
        QCOMPARE(KTUtility::getUserDefaults(Editor::kUserInterests).isArray(), stored);
    }

    // The back button has two paths: with nothing changed it hands the record over and leaves;
    // with unsaved photo or interest changes it asks first. Button 0 of the dialog stays, button 1
    // drops the changes.
    void leaving()
    {
        Editor* editor = open(demo());
        // Unchanged: the record goes back at once, nothing is sent.
        editor->onClickLeftButtonItem();
        env->settle();
        QCOMPARE(handed.size(), 1);
        QVERIFY(env->top() != editor);
        auto record = demo();
        editor = open(record);
        // A copy of the list is needed, since the editor works on the caller's own record and the
        // interests in it are about to be replaced.
        const QStringList opening = record->interests;
        editor->backCellMyInterestsArrayWith({"电影"});
        QCOMPARE(editor->myInfoModel()->interests, QStringList{"电影"});
        editor->onClickLeftButtonItem();
        env->settle();
        KTAlertView* ask = dialog(Editor::kKTAlertViewTag);
        QVERIFY(ask);
        QCOMPARE(ask->alertViewContentText()->text(), QString("是否放弃保存编辑信息?"));
        editor->KTAlertView_withButtonIndex(ask, 0);
        env->settle();
        QCOMPARE(env->top(), editor);
        editor->onClickLeftButtonItem();
        // Dropping the changes closes the editor without a request and without another hand-over
        // (the one counted is from the first part), and the record gets its opening interests
        // back.
        editor->KTAlertView_withButtonIndex(dialog(Editor::kKTAlertViewTag), 1);
        env->settle();
        QVERIFY(env->top() != editor);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(record->interests, opening);
        QVERIFY(env->requests("edituserinfo").isEmpty());
    }

    // Same hand-over with the real page as the opener instead of the test's own completion.
    void ownPageOpensTheEditorAndTakesTheRecordBack()
    {
        KTUserInfo* page = env->open("me");
        env->waitForAnswer(1, "getuserinfo");
        page->editMyInfo();
        env->settle();
        auto* editor = qobject_cast<Editor*>(env->top());
        QVERIFY(editor);
        // Both screens hold the same object, not equal copies, so an edit made in the editor is
        // already in the page's record.
        QCOMPARE(editor->myInfoModel(), page->userModel());
        QCOMPARE(editor->iconArray().size(), 4);
        QCOMPARE(editor->fieldRows()->headerView()->percentLabel()->text(), QString("完整度80%"));
        editor->myInfoModel()->nickname = "改了";
        editor->onClickLeftButtonItem();
        env->settle();
        QCOMPARE(env->top(), page);
        // The header label has to be refreshed when the record comes back; sharing the object
        // alone would not change the text shown.
        QCOMPARE(page->myInfoHeaderView()->nameLabel()->text(), QString("改了 金牛座"));
    }

    // Tests the photo header by itself: the slot frames, and which entries are turned into
    // pictures.
    void slotsHeader()
    {
        KTEditMyInfoTabelHeaderView header(QRectF(0, 0, 320, 235));
        const QList<kit::Button*>& slotEntries = header.iconButtonArray();
        // At a width of 320 the main slot ends at 225 and the small ones run from 245 to 310,
        // leaving 10 at the edge. They are 65 high with gaps of 10, so the third ends at 160 + 65
        // = 225, level with the main slot.
        QCOMPARE(slotEntries.at(0)->frame(), QRectF(10, 10, 215, 215));
        QCOMPARE(slotEntries.at(1)->frame(), QRectF(245, 10, 65, 65));
        QCOMPARE(slotEntries.at(2)->frame(), QRectF(245, 85, 65, 65));
        QCOMPARE(slotEntries.at(3)->frame(), QRectF(245, 160, 65, 65));
        // Web addresses do not become pictures at this point, and all four slots, the main one
        // included, show the plain add picture.
        header.voluationToIconButtonWith(photos(2));
        for (kit::Button* slot : slotEntries)
            QVERIFY(slot->imageForState(kit::ControlStateNormal) == addImage());
        // Only a picture file of the app's own is read.
        QImage red(4, 4, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString own = kit::Files::documents() + "/slot.png";
        const QString outside = kit::Files::home() + "/slot.png";
        // Both files must really exist: otherwise the add picture for the outside one would only
        // show that the file was missing.
        QVERIFY(red.save(own) && red.save(outside));
        // The last entry begins with the documents folder but climbs out of it through "..", so
        // comparing the start of the path alone would not be enough to keep it out.
        header.refreshAllImageViewsWithIconURLArrayWithIconURLArray(
            {photo(1), own, outside, kit::Files::documents() + "/../slot.png"});
        QVERIFY(slotEntries.at(0)->imageForState(kit::ControlStateNormal) ==
                kit::Image::named("EditMyInfoHeaderMainIconAdd"));
        // One pixel is enough to show that the file was read, as the whole picture is red.
        QCOMPARE(slotEntries.at(1)->imageForState(kit::ControlStateNormal).pixels().pixelColor(0, 0),
                 QColor(Qt::red));
        QVERIFY(slotEntries.at(2)->imageForState(kit::ControlStateNormal) == addImage());
        QVERIFY(slotEntries.at(3)->imageForState(kit::ControlStateNormal) == addImage());
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header; without it the class's meta-object code would be missing at link time.
KT_TEST(TestKTEditMyInfoViewController)
#include "tst_KTEditMyInfoViewController.moc"
