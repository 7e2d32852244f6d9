/*
 * Drives the eight profile field editors through ProfileEnvironment, which supplies the navigation
 * stack, the scripted account answers and a clock that the tests move by hand. A typical test
 * builds an editor, gives it a stored value, shows it with push(), calls its save method, then
 * waits for the edituserinfo request and compares the JSON body. What follows a successful answer,
 * namely the completion block, the cached value and the return to the previous screen, is checked
 * only after the clock has been advanced. EditedField ties a case to its JSON key and to the value
 * it is expected to send.
 */
#include "ProfileEnvironment.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTCityToID.h"
#include "Common/KTUtility.h"
#include "Profile/KTBirthday.h"
#include "Profile/KTHometown.h"
#include "Profile/KTLocation.h"
#include "Profile/KTNickname.h"
#include "Profile/KTQQNumber.h"
#include "Profile/KTSex.h"
#include "Profile/KTSign.h"
#include "kit/core/Clock.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "support/TestRegistry.h"

#include <QInputMethodEvent>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using kt::test::ProfileEnvironment;
using kt::test::Reply;

namespace {

// The numeric order matters: it indexes kKeys, the table in sentValue() and the names in
// answers_data(), which also walks Company to Location as a range. A new entry has to take the
// same position in all of them.
enum EditedField { Nickname, Company, Sign, QQ, Sex, Birthday, Hometown, Location };

// Indexed by EditedField. The same word is the key in the request body and in the cache of the
// user, and QQ is the only one in capitals.
const char* const kKeys[] = {"nickname", "company", "sign", "QQ", "sex", "birthday", "hometown", "location"};

// A key that is absent reads as an empty string, so comparing with a non-empty text also proves
// that the key was written.
QString cached(const QString& key)
{
    return KTUtility::getUserDefaults(ProfileEnvironment::kUsername).toObject().value(key).toString();
}

// Types into a text input as an input method commits a text, with an optional
// composition left pending after it.
void commit(QWidget* editor, const QString& text, const QString& pending = {})
{
    // The constructor takes the composition, which stays uncommitted, while setCommitString()
    // carries the text that is inserted for good. One event can therefore commit "i" and leave
    // "zh" pending.
    QInputMethodEvent event(pending, {});
    event.setCommitString(text);
    // sendEvent() delivers before it returns, which lets the event live on the stack and lets
    // callers check the result straight away.
    QCoreApplication::sendEvent(editor, &event);
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row as well as each plain test, so env and
// completed start afresh for every row.
class TestKTFieldEditors : public QObject {
    Q_OBJECT
    std::unique_ptr<ProfileEnvironment> env;
    // Values handed to the completion blocks in order of arrival. A block that ran twice would
    // show as a second entry.
    QStringList completed;

    // Shows the editor without animation and settles the layout, then returns it under its own
    // type so that a call can be chained. Tests with a stored value set it before this, so that
    // the editor opens on it. The callers keep a plain pointer and never delete the editor.
    template <class E>
    E* push(E* editor)
    {
        env->nav->pushViewController(editor, false);
        env->settle();
        return editor;
    }
    // The block captures the test object and not the editor, so it can still run once the editor
    // has been popped, as leftDuringTheSuccessBoxStillPatches() needs.
    KTFieldEditor::Completion record()
    {
        return [this](const QString& value) { completed << value; };
    }
    // Opens one of the editors with a value to save and presses "保存".
    KTFieldEditor* openAndSave(EditedField which)
    {
        // The setter of the block has its own name in each editor, hence one branch per class. In
        // each branch the block is set before the save, because the save starts the request.
        switch (which) {
            case Nickname:
            case Company: {
                // One class edits both fields, and the flag decides whether the text goes out
                // under "company" or "nickname".
                auto* e = new KTNickname;
                e->setIsEditeCompany(which == Company);
                e->setNickName(which == Company ? QStringLiteral("热点科技") : QStringLiteral("小明2"));
                push(e)->setNickNameBlock(record());
                e->saveNickname();
                return e;
            }
            case Sign: {
                auto* e = new KTSign;
                e->setSign(QStringLiteral("你好 世界"));
                push(e)->setSignBlock(record());
                e->saveSign();
                return e;
            }
            case QQ: {
                auto* e = new KTQQNumber;
                e->setQqNumber("123456");
                push(e)->setQqNumberBlock(record());
                e->saveQQNumber();
                return e;
            }
            case Sex: {
                auto* e = new KTSex;
                e->setSex("2");
                push(e)->setSexBlock(record());
                // The save method of KTSex is called postBirthday(); what it sends is the sex
                // value.
                e->postBirthday();
                return e;
            }
            case Birthday: {
                auto* e = new KTBirthday;
                e->setBirthday("1990-05-17");
                push(e)->setBirthdayBlock(record());
                // The picker has to be turned to another day: saving the stored day unchanged
                // leaves the screen without a request, as the "unchanged" row of
                // birthdayRules_data() shows.
                e->datePicker()->setDate(QDateTime(QDate(1991, 1, 2), QTime(0, 0)));
                e->saveBirthday();
                return e;
            }
            case Hometown:
            case Location: {
                // No place is stored here, so both editors open on 北京市 and 东城区, and saving at once
                // sends the id 3155 without any row being chosen.
                KTPlaceEditor* e = nullptr;
                if (which == Hometown) {
                    auto* h = new KTHometown;
                    push(h)->setHomeTownBlock(record());
                    e = h;
                } else {
                    auto* l = new KTLocation;
                    push(l)->setLocationBlock(record());
                    e = l;
                }
                e->save();
                return e;
            }
        }
        return nullptr;
    }
    // What openAndSave() makes each editor send, indexed by EditedField. The places give a city id
    // and not a name, and the birthday is the day the picker was turned to, not the stored one.
    static QString sentValue(EditedField which)
    {
        const char* const values[] = {"小明2", "热点科技",   "你好 世界", "123456",
                                      "2",     "1991-01-02", "3155",      "3155"};
        return QString::fromUtf8(values[which]);
    }
    // Reads the first save request only, so tests that must rule out a second one compare the
    // number of requests as well.
    QJsonObject sentBody() { return env->requests("edituserinfo").value(0).json().toObject(); }
    // The cities of the shown list that carry the check mark. Only rows in view have cells
    // (深圳市 is row 20 of 广东省), so each row is scrolled to, and the list put back.
    QStringList checkedCities(KTPlaceEditor* editor)
    {
        kit::TableView* cities = editor->cityTable();
        env->settle();
        // Taken after the layout has settled, because this is the position put back at the end;
        // later checks then see the list as the editor left it.
        const QPointF offset = cities->contentOffset();
        QStringList marked;
        for (int row = 0; row < cities->numberOfRowsInSection(0); ++row) {
            cities->scrollToRowAtIndexPath({0, row}, kit::TableView::ScrollPositionNone, false);
            // A row scrolled to gets its cell only with the layout, so the lookup below has to
            // wait for this.
            env->settle();
            kit::TableViewCell* cell = cities->cellForRowAtIndexPath({0, row});
            // The text matches no city, so the comparison in the caller fails and names the row,
            // and a null cell is never read.
            if (!cell)
                return QStringList{QStringLiteral("no cell in row %1").arg(row)};
            if (cell->accessoryType() == kit::TableViewCell::AccessoryCheckmark)
                marked << cell->textLabel()->text();
        }
        cities->setContentOffset(offset, false);
        env->settle();
        return marked;
    }

private slots:
    // Starts each row with a keyboard other than zh-Hans, because under that one a nickname over
    // its limit is left uncut while a composition is pending. liveCut() sets its own language
    // afterwards.
    void init()
    {
        env = std::make_unique<ProfileEnvironment>();
        completed.clear();
        kit::setPrimaryInputLanguage("en-US");
    }
    // The input language is set through a free function and is not part of env, so resetting env
    // alone would not put it back.
    void cleanup()
    {
        env.reset();
        kit::setPrimaryInputLanguage({});
    }

    // Each row scripts one answer to the save request and states all that may follow from it:
    // whether the value counts as saved, which text the box or the toast carries, and whether the
    // session token is given up.
    void answers_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<bool>("saved");
        // An empty text here stands for no box as well as for a box without words, because
        // answers() joins the shown texts before it compares them.
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("relogin");
        // Covers the rows where an answer does arrive: drop is false and no toast is expected. The
        // single transfer row is written out in full for that reason.
        auto row = [](const char* name, int editor, const QJsonValue& reply, bool saved,
                      const QString& notice, bool relogin = false) {
            QTest::newRow(name) << editor << false << reply << saved << notice << QString() << relogin;
        };
        // The result code counts as success both as the number 0 and as the string "0".
        row("nickname 0", Nickname, QJsonObject{{"Result", 0}}, true, "修改成功");
        row("nickname \"0\"", Nickname, QJsonObject{{"Result", "0"}}, true, "修改成功");
        // A missing, null or non-numeric Result would turn into 0 under a plain integer
        // conversion. This row and the four after it keep such answers from passing as a save;
        // where the server sent a msg, that is what is shown.
        row("nickname no Result, msg", Nickname, QJsonObject{{"msg", "稍后再试"}}, false, "稍后再试");
        row("nickname no Result, no msg", Nickname, QJsonObject{}, false, "");
        row("nickname null Result", Nickname, QJsonObject{{"Result", QJsonValue::Null}, {"msg", "x"}}, false,
            "x");
        row("nickname Result text", Nickname, QJsonObject{{"Result", "ok"}}, false, "");
        // Code -2, as a number or as a string, shows the server's own msg and also resets the
        // access token, which the relogin column asks for.
        row("nickname -2", Nickname, QJsonObject{{"Result", -2}, {"msg", "token无效"}}, false, "token无效",
            true);
        row("nickname \"-2\"", Nickname, QJsonObject{{"Result", "-2"}, {"msg", "token无效"}}, false,
            "token无效", true);
        // For a known code the app's own text wins over the server's "?". For an unknown code
        // neither is shown, as the next row states.
        row("nickname -21", Nickname, QJsonObject{{"Result", -21}, {"msg", "?"}}, false, "昵称被使用");
        row("nickname unknown code: empty box", Nickname, QJsonObject{{"Result", -999}, {"msg", "?"}}, false,
            "");
        row("nickname no dictionary", Nickname, QJsonArray{0}, false, "");
        // The connection is dropped without an answer: the user gets a toast in place of a box,
        // and nothing is saved.
        QTest::newRow("nickname transfer") << int(Nickname) << true << QJsonValue() << false << QString()
                                           << QStringLiteral("网络不太顺畅哦~") << false;
        // The first entry is empty because the nickname has its own rows above and the loop starts
        // at Company.
        const char* const names[] = {"", "company", "sign", "QQ", "sex", "birthday", "hometown", "location"};
        // Three answers for each of the other seven editors: success as a string, no Result, and
        // code -2. They show that the editors share the handling tested in detail on the nickname.
        for (int e = Company; e <= Location; ++e) {
            const QByteArray ok = QByteArray(names[e]) + " \"0\"";
            const QByteArray missing = QByteArray(names[e]) + " no Result";
            const QByteArray expired = QByteArray(names[e]) + " -2";
            row(ok.constData(), e, QJsonObject{{"Result", "0"}}, true, "修改成功");
            row(missing.constData(), e, QJsonObject{{"msg", "稍后"}}, false, "稍后");
            row(expired.constData(), e, QJsonObject{{"Result", -2}, {"msg", "过期"}}, false, "过期", true);
        }
        // These two answers carry no msg, so the texts expected here have to come from the app
        // itself.
        row("birthday -30", Birthday, QJsonObject{{"Result", -30}}, false, "日期格式不正确");
        row("hometown -41", Hometown, QJsonObject{{"Result", -41}}, false, "无法识别的故乡地");
    }
    void answers()
    {
        QFETCH(int, editor);
        QFETCH(bool, drop);
        QFETCH(QJsonValue, reply);
        QFETCH(bool, saved);
        QFETCH(QString, notice);
        QFETCH(QString, toast);
        QFETCH(bool, relogin);
        const EditedField which = EditedField(editor);
        const QString key = QString::fromLatin1(kKeys[which]);
        // The answer must be in place before openAndSave(), which already starts the request.
        env->account.on(ProfileEnvironment::path("edituserinfo"), drop ? Reply::drop() : Reply::json(reply));
        auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
        // Both start values differ from what the editors send, "1" against "2" and 1990-05-17
        // against 1991-01-02, so the checks below can tell a changed session from an untouched
        // one.
        session.setSex("1");
        session.setBirthday("1990-05-17");
        KTFieldEditor* screen = openAndSave(which);
        env->waitForAnswer(1, "edituserinfo");
        QCOMPARE(sentBody(), (QJsonObject{{key, sentValue(which)}}));
        // The box is expected as soon as the answer is in, while the completion, checked a few
        // lines further on, must still be waiting.
        QCOMPARE(env->notices().join("|"), notice);
        QCOMPARE(env->toasts().join("|"), toast);
        // Nothing happens before the box has run its time.
        QVERIFY(completed.isEmpty());
        // Takes the clock past the time of the success box; settling then lets the pop finish
        // before the top screen is read.
        env->clock.advance(1.6);
        env->settle();
        const QString value = sentValue(which);
        QCOMPARE(completed, saved ? QStringList{value} : QStringList{});
        // Nothing was cached before: a save leaves exactly its own key.
        const QJsonObject cache = KTUtility::getUserDefaults(ProfileEnvironment::kUsername).toObject();
        QCOMPARE(cache, (saved ? QJsonObject{{key, value}} : QJsonObject{}));
        // The session holds these three fields, and each may change only for its own editor. A
        // company save, for example, must leave all three at their start values.
        QCOMPARE(session.nickname(), which == Nickname && saved ? value : QStringLiteral("我"));
        QCOMPARE(session.sex(), which == Sex && saved ? value : QStringLiteral("1"));
        QCOMPARE(session.birthday(), which == Birthday && saved ? value : QStringLiteral("1990-05-17"));
        // A save pops the editor and a refusal leaves it on top. After the pop the editor may be
        // gone, so only its address is compared.
        QCOMPARE(env->top() != screen, saved);
        // The token becomes "0" for code -2 alone; the other refusals keep the session as it was.
        QCOMPARE(session.access_token(), relogin ? QStringLiteral("0") : QStringLiteral("token-0123456789"));
    }

    // Leaves the editor while the success box is still up. The value must still reach the
    // completion block, the cache and the session, although the screen that sent it has gone.
    void leftDuringTheSuccessBoxStillPatches()
    {
        // The old entries show how the cache is written: the save adds its own key and leaves the
        // "QQ" entry alone.
        KTUtility::setUserDefaults(QJsonObject{{"sign", "old"}, {"QQ", "1"}}, ProfileEnvironment::kUsername);
        openAndSave(Nickname);
        env->waitForAnswer(1, "edituserinfo");
        env->nav->popViewControllerAnimated(false);
        env->settle();
        // Remembered so that the end of the box can be shown not to pop a second screen.
        const kit::ViewController* below = env->top();
        env->clock.advance(1.6);
        env->settle();
        QCOMPARE(completed, QStringList{"小明2"});
        QCOMPARE(cached("nickname"), QString("小明2"));
        QCOMPARE(cached("QQ"), QString("1"));
        QCOMPARE(KTAccessNetInfo::shareKTAccessNetInfo().nickname(), QString("小明2"));
        QCOMPARE(env->top(), below);
    }

    // Only ideographs, unaccented letters and digits pass, and the rule is the same for nickname
    // and company. Each text therefore runs in both modes, with the mode in the row name to keep
    // the names unique.
    void nicknamePattern_data()
    {
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        for (bool company : {false, true}) {
            const char* mode = company ? "company " : "";
            auto row = [&](const char* name, const QString& text, bool passes) {
                QTest::newRow((QByteArray(mode) + name).constData()) << company << text << passes;
            };
            row("ideographs, letters, digit", QStringLiteral("热点ab1"), true);
            row("a space", QStringLiteral("热点 ab"), false);
            row("a comma", QStringLiteral("热点，ab"), false);
            row("a full stop", QStringLiteral("热点。"), false);
            // Unicode counts the full-width Ａ as a letter, so a check by letter class would let it
            // through. This row pins the narrower rule.
            row("a full-width letter", QStringLiteral("Ａb"), false);
            row("an emoji", QStringLiteral("热点😀"), false);
            // An empty text is refused with the same notice as a forbidden character.
            row("empty", QString(""), false);
        }
    }
    void nicknamePattern()
    {
        QFETCH(bool, company);
        QFETCH(QString, text);
        QFETCH(bool, passes);
        auto* editor = new KTNickname;
        editor->setIsEditeCompany(company);
        push(editor);
        editor->textField()->setText(text);
        editor->saveNickname();
        if (passes) {
            env->waitForAnswer(1, "edituserinfo");
            QCOMPARE(sentBody().value(company ? "company" : "nickname").toString(), text);
        } else {
            QCOMPARE(env->notices(), QStringList{"昵称只能为英文，汉字和数字！"});
            // Moves the clock on before looking, so that a request sent with a delay would be
            // caught too.
            env->clock.advance(2);
            QVERIFY(env->requests("edituserinfo").isEmpty());
        }
    }

    // Text over the limit is cut while typing: 8 units for a nickname, 20 for a company, 32 for a
    // signature and 12 for a QQ number. Several rows start with the field filled to its limit, so
    // that one more character is enough.
    void liveCut_data()
    {
        QTest::addColumn<int>("editor");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pending");
        QTest::addColumn<QString>("after");
        const QString eight = "abcdefgh";
        QTest::newRow("nickname ninth") << int(Nickname) << "en-US" << eight << "i" << QString() << eight;
        QTest::newRow("company 21st")
            << int(Company) << "en-US" << QString(20, 'a') << "b" << QString() << QString(20, 'a');
        QTest::newRow("signature paste of 40")
            << int(Sign) << "en-US" << QString() << QString(40, 'x') << QString() << QString(32, 'x');
        QTest::newRow("QQ 15 digits")
            << int(QQ) << "en-US" << QString() << "123456789012345" << QString() << "123456789012";
        // Under zh-Hans a pending composition puts the cut off, so nine units stand for the
        // moment. The next row has the same input on another keyboard, where the cut comes at
        // once.
        QTest::newRow("composing, zh-Hans: not yet") << int(Nickname) << "zh-Hans" << eight << "i"
                                                     << "zh" << eight + "i";
        QTest::newRow("composing, another keyboard") << int(Nickname) << "en-US" << eight << "i"
                                                     << "zh" << eight;
        // The QQ field makes no exception for a composition: the thirteenth digit goes even under
        // zh-Hans.
        QTest::newRow("composing QQ, zh-Hans") << int(QQ) << "zh-Hans"
                                               << "123456789012"
                                               << "3"
                                               << "4"
                                               << "123456789012";
        // The emoji takes two UTF-16 units, so seven letters plus the emoji make nine, one over
        // the limit. Cutting at eight would leave half a pair; the expected text drops the whole
        // emoji.
        QTest::newRow("surrogate pair at the limit") << int(Nickname) << "en-US"
                                                     << "abcdefg"
                                                     << "😀" << QString() << "abcdefg";
    }
    void liveCut()
    {
        QFETCH(int, editor);
        QFETCH(QString, language);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QString, pending);
        QFETCH(QString, after);
        kit::setPrimaryInputLanguage(language);
        // A closure over the editor, because the text is read again after the composition ends and
        // the three editors have different accessors.
        std::function<QString()> text;
        QWidget* input = nullptr;
        if (editor == Sign) {
            auto* e = push(new KTSign);
            e->signTextView()->setText(start);
            // The input event goes to the Qt widget inside the kit view, as typing would, and not
            // through setText().
            input = e->signTextView()->editor();
            text = [e] { return e->signTextView()->text(); };
        } else if (editor == QQ) {
            auto* e = push(new KTQQNumber);
            e->qqTextField()->setText(start);
            input = e->qqTextField()->editor();
            text = [e] { return e->qqTextField()->text(); };
        } else {
            auto* e = new KTNickname;
            e->setIsEditeCompany(editor == Company);
            push(e)->textField()->setText(start);
            input = e->textField()->editor();
            text = [e] { return e->textField()->text(); };
        }
        input->setFocus();
        commit(input, typed, pending);
        env->settle();
        QCOMPARE(text(), after);
        // Only the nickname row was left uncut. The commit makes "abcdefghi中", ten units, which is
        // then cut back to the eight it started with. The QQ row was already cut above.
        if (!pending.isEmpty() && language == "zh-Hans" && editor != QQ) {
            // The composition ends: now the text is cut.
            commit(input, QStringLiteral("中"));
            env->settle();
            QCOMPARE(text(), start);
        }
    }

    // The limit acts on changes and not on what was stored: ten units, two over the nickname
    // limit, are shown whole, can be saved and are sent whole.
    void aLongStartValueStaysWholeUntilChanged()
    {
        auto* nickname = new KTNickname;
        nickname->setNickName("abcdefghij");
        push(nickname);
        QCOMPARE(nickname->textField()->text(), QString("abcdefghij"));
        QVERIFY(nickname->saveItem()->isEnabled());
        nickname->saveNickname();
        env->waitForAnswer(1, "edituserinfo");
        QCOMPARE(sentBody().value("nickname").toString(), QString("abcdefghij"));
    }

    // Saving is called directly, so its own checks count even where the item is disabled, as in
    // the last row. Spaces alone are treated like no number and get a message, while 4 and 13
    // units send nothing and show no text.
    void qqChecks_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("sent");
        QTest::newRow("blank") << "   " << true << "QQ号不能为空" << false;
        QTest::newRow("4 units") << "1234" << true << "" << false;
        QTest::newRow("13 units") << "1234567890123" << true << "" << false;
        QTest::newRow("5 units") << "12345" << true << "" << true;
        QTest::newRow("none") << QString() << false << "QQ号不能为空" << false;
    }
    void qqChecks()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        QFETCH(QString, notice);
        QFETCH(bool, sent);
        auto* editor = new KTQQNumber;
        editor->setQqNumber(value);
        push(editor);
        // A start value enables the item whatever its length, even three spaces; only an empty one
        // disables it.
        QCOMPARE(editor->saveItem()->isEnabled(), enabled);
        editor->saveQQNumber();
        QCOMPARE(env->notices().join("|"), notice);
        if (sent)
            env->waitForAnswer(1, "edituserinfo");
        env->clock.advance(2);
        // Counted after two more seconds, so the test also catches a second request or a late one.
        QCOMPARE(env->requests("edituserinfo").size(), sent ? 1 : 0);
    }

    // The length rule for the item applies once the text changes: "1234" leaves it disabled, and
    // the fifth digit enables it.
    void qqItemNeedsFiveUnitsOnceTyping()
    {
        auto* editor = push(new KTQQNumber);
        QWidget* input = editor->qqTextField()->editor();
        input->setFocus();
        commit(input, "1234");
        QVERIFY(!editor->saveItem()->isEnabled());
        commit(input, "5");
        QVERIFY(editor->saveItem()->isEnabled());
    }

    // Follows one editor from empty to saved. The steps build on each other, so the text left by
    // one is the start of the next.
    void signaturePlaceholderAndReturnKey()
    {
        auto* editor = new KTSign;
        editor->setSign("");
        push(editor);
        QVERIFY(!editor->saveItem()->isEnabled());
        // The placeholder is hidden by giving it an empty frame. It stays hidden when the editor
        // opens empty and appears only after typed text has been deleted again.
        QVERIFY(editor->noSignLabel()->frame().size().isEmpty());
        QCOMPARE(editor->signLabel()->text(), QString("个性签名不超过32个字符"));
        QPlainTextEdit* input = editor->signTextView()->editor();
        input->setFocus();
        commit(input, "a");
        QVERIFY(editor->saveItem()->isEnabled());
        QVERIFY(editor->noSignLabel()->frame().size().isEmpty());
        QTest::keyClick(input, Qt::Key_Backspace);
        QVERIFY(!editor->noSignLabel()->frame().size().isEmpty());
        QCOMPARE(editor->noSignLabel()->attributedText().text(), QString("请输入新个性签名"));
        // Spaces only, then Return: told, nothing inserted, nothing sent.
        commit(input, "   ");
        // Return acts as the save key in this multi-line field, so the text must stay at three
        // spaces without a line break.
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(editor->signTextView()->text(), QString("   "));
        QCOMPARE(env->notices(), QStringList{"个性签名不可为空"});
        // Return with text saves it.
        commit(input, "b");
        QTest::keyClick(input, Qt::Key_Return);
        env->waitForAnswer(1, "edituserinfo");
        // The leading spaces are sent as typed: blankness is tested, but the value is not trimmed.
        QCOMPARE(sentBody(), (QJsonObject{{"sign", "   b"}}));
    }

    // "2" checks the second row. The other values, including an empty one and "0", fall back to
    // the first.
    void sexStartAndChoice_data()
    {
        QTest::addColumn<QString>("sex");
        QTest::addColumn<int>("checked");
        QTest::newRow("2") << "2" << 1;
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("0") << "0" << 0;
    }
    void sexStartAndChoice()
    {
        QFETCH(QString, sex);
        QFETCH(int, checked);
        auto* editor = new KTSex;
        editor->setSex(sex);
        push(editor);
        kit::TableView* table = editor->sexTable();
        // Collects all checked rows instead of looking for one, so a mark left behind on the
        // former row would fail the test.
        auto checks = [&] {
            QList<int> rows;
            for (int row = 0; row < 2; ++row)
                if (table->cellForRowAtIndexPath({0, row})->accessoryType() ==
                    kit::TableViewCell::AccessoryCheckmark)
                    rows << row;
            return rows;
        };
        QCOMPARE(checks(), QList<int>{checked});
        editor->didSelectRowAtIndexPath(table, {0, 1});
        QCOMPARE(checks(), QList<int>{1});
        editor->didSelectRowAtIndexPath(table, {0, 0});
        QCOMPARE(checks(), QList<int>{0});
        // The first row was chosen last, so "1" is sent even in the case that opened with "2".
        editor->postBirthday();
        env->waitForAnswer(1, "edituserinfo");
        QCOMPARE(sentBody(), (QJsonObject{{"sex", "1"}}));
    }

    void birthdayRules_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("pickDays");  // from today; 99: leave the picker as it opened
        QTest::addColumn<int>("clockBack");  // days the clock is set back before saving
        QTest::addColumn<QString>("sent");  // "": nothing sent
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("popped");
        // The tests' clock stands at kNow, in the tests' time zone.
        const QDate now = QDateTime::fromSecsSinceEpoch(qint64(ProfileEnvironment::kNow)).date();
        const QString today = now.toString("yyyy-MM-dd");
        const QString tomorrow = now.addDays(1).toString("yyyy-MM-dd");
        // Saving the stored day again just leaves the screen, without a request or a notice.
        QTest::newRow("unchanged") << "1990-05-17" << 99 << 0 << ""
                                   << "" << true;
        // A stored value that is empty or no full date opens the picker on today, and saving then
        // sends today as a new value.
        QTest::newRow("empty: today") << "" << 99 << 0 << today << "" << false;
        QTest::newRow("unreadable: today") << "1990-5" << 99 << 0 << today << "" << false;
        // The wheels have no day after today to turn to.
        QTest::newRow("tomorrow: today") << "1990-05-17" << 1 << 0 << today << "" << false;
        QTest::newRow("stored future: opens on today") << tomorrow << 99 << 0 << today << "" << false;
        QTest::newRow("today accepted") << "1990-05-17" << 0 << 0 << today << "" << false;
        // Today is picked while it is still allowed, then the clock goes back a day and the choice
        // lies in the future. Only a check made at saving time can refuse it, since the limit of
        // the wheels no longer helps.
        QTest::newRow("today refused once the clock is set back")
            << "1990-05-17" << 0 << 1 << "" << "生日不能超过今天" << false;
    }
    void birthdayRules()
    {
        QFETCH(QString, stored);
        QFETCH(int, pickDays);
        QFETCH(int, clockBack);
        QFETCH(QString, sent);
        QFETCH(QString, notice);
        QFETCH(bool, popped);
        auto* editor = new KTBirthday;
        editor->setBirthday(stored);
        push(editor);
        if (pickDays != 99)
            editor->datePicker()->setDate(
                QDateTime(kit::Clock::currentDateTime().date().addDays(pickDays), QTime(0, 0)));
        // The clock counts in seconds, so one day back is 86400. This has to happen after the
        // picker was set, or the wheels would stop at the earlier day.
        if (clockBack)
            env->clock.setNow(env->clock.now() - clockBack * 86400.0);
        editor->saveBirthday();
        QCOMPARE(env->notices().join("|"), notice);
        if (!sent.isEmpty())
            env->waitForAnswer(1, "edituserinfo");
        // Half a second is less than the success box needs, so of all rows only the unchanged one
        // has left the screen by now.
        env->clock.advance(0.5);
        env->settle();
        QCOMPARE(env->requests("edituserinfo").size(), sent.isEmpty() ? 0 : 1);
        if (!sent.isEmpty())
            QCOMPARE(sentBody(), (QJsonObject{{"birthday", sent}}));
        QCOMPARE(env->top() != editor, popped);
    }

    // The wheels run from 1920 to today: no later year, month or day to turn to.
    void birthdayPickerOpensOnTheStoredDayAndStopsAt1920AndToday()
    {
        auto* editor = new KTBirthday;
        editor->setBirthday("1990-05-17");
        push(editor);
        kit::DatePicker* picker = editor->datePicker();
        QCOMPARE(picker->date().date(), QDate(1990, 5, 17));
        QCOMPARE(picker->datePickerMode(), kit::DatePicker::Date);
        // A day before the range is moved to its first day: 1900-03-03 becomes 1920-01-01, with
        // month and day changed too.
        picker->setDate(QDateTime(QDate(1900, 3, 3), QTime(0, 0)));
        QCOMPARE(picker->date().date(), QDate(1920, 1, 1));
        const QDate today = kit::Clock::currentDateTime().date();
        picker->setDate(QDateTime(today.addYears(100), QTime(0, 0)));
        QCOMPARE(picker->date().date(), today);
        // With today chosen, the entry one step further must be blank in the year, month and day
        // columns alike.
        for (int column = 0; column < 3; ++column)
            QCOMPARE(picker->textForColumn(column, 1), QString());
    }

    // The editors open on the saved place: its province chosen and in view, its city checked
    // and in view, and "保存" at once sends it again. A city no list offers is still what
    // is sent; nothing saved, or a place the tables do not know, opens on 北京市 and 东城区.
    void placeEditorsOpenOnTheSavedPlace_data()
    {
        QTest::addColumn<bool>("location");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");  // checked; "": none
        QTest::addColumn<QString>("sent");
        // The saved text is the province and the city with three spaces between them, and what
        // goes out is the city's id.
        QTest::newRow("home town far down both lists") << false << "广东省   深圳市"
                                                       << "广东省" << "深圳市" << "340";
        QTest::newRow("location") << true << "上海市   徐汇区" << "上海市" << "徐汇区" << "3101";
        // A single space is how an empty place arrives, not an empty string.
        QTest::newRow("nothing saved") << false << " " << "北京市" << "东城区" << "3155";
        QTest::newRow("unknown") << true << "火星   奥林匹斯" << "北京市" << "东城区" << "3155";
        // 三沙市 has the id 2759 but no row under 海南省, so nothing is checked and the saved city is
        // still sent.
        QTest::newRow("a city no list offers") << false << "海南省   三沙市" << "海南省" << "" << "2759";
        // The municipality stands as its own city and has an id, 131, but no row in its list. It
        // must not slip to 东城区 and 3155.
        QTest::newRow("a municipality as a whole") << true << "北京市   北京市" << "北京市" << "" << "131";
    }
    void placeEditorsOpenOnTheSavedPlace()
    {
        QFETCH(bool, location);
        QFETCH(QString, saved);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, sent);
        KTPlaceEditor* editor = nullptr;
        if (location) {
            auto* l = new KTLocation;
            l->setLocation(saved);
            editor = push(l);
        } else {
            auto* h = new KTHometown;
            h->setHometown(saved);
            editor = push(h);
        }
        kit::TableView* provinces = editor->provinceTable();
        const int provinceRow = int(KTCityToID::privinceArray().indexOf(province));
        QVERIFY(provinces->indexPathForSelectedRow() == kit::IndexPath({0, provinceRow}));
        // Only rows in view have cells, so a cell here proves that the list was scrolled to the
        // province.
        QVERIFY(provinces->cellForRowAtIndexPath({0, provinceRow}));
        QCOMPARE(editor->cityOfProvinceArray(), KTCityToID::provinceMapCity().value(province));
        if (!city.isEmpty()) {
            const int cityRow = int(editor->cityOfProvinceArray().indexOf(city));
            // Looked up before checkedCities() moves the list, so a cell at this point shows that
            // opening alone brought the city into view.
            kit::TableViewCell* cell = editor->cityTable()->cellForRowAtIndexPath({0, cityRow});
            QVERIFY(cell);
            QCOMPARE(cell->accessoryType(), kit::TableViewCell::AccessoryCheckmark);
        }
        QCOMPARE(checkedCities(editor), city.isEmpty() ? QStringList() : QStringList{city});
        editor->save();
        env->waitForAnswer(1, "edituserinfo");
        QCOMPARE(sentBody(), (QJsonObject{{location ? "location" : "hometown", sent}}));
    }

    // One long walk through both lists. It shows that turning to another province changes the
    // cities on show but not the chosen city.
    void placeLists()
    {
        auto* editor = new KTHometown;
        editor->setHometown(QStringLiteral("上海市   徐汇区"));
        push(editor);
        QCOMPARE(editor->title(), QString("家乡"));
        kit::TableView* provinces = editor->provinceTable();
        kit::TableView* cities = editor->cityTable();
        auto checked = [&] { return checkedCities(editor); };
        QCOMPARE(provinces->numberOfRowsInSection(0), 34);
        // A province's name shows whole in its narrow list.
        env->settle();
        kit::TableViewCell* first = provinces->cellForRowAtIndexPath({0, 0});
        QVERIFY(first);
        // Truncation depends on the final width of the label, so the cell is laid out first.
        first->layoutIfNeeded();
        QVERIFY(!first->textLabel()->isTruncated());
        QCOMPARE(checked(), QStringList{"徐汇区"});
        const int guangdong = int(KTCityToID::privinceArray().indexOf("广东省"));
        editor->didSelectRowAtIndexPath(provinces, {0, guangdong});
        // The chosen city is still 徐汇区, which is no row of 广东省, so no row carries the mark.
        QVERIFY(checked().isEmpty());
        const int shenzhen = int(editor->cityOfProvinceArray().indexOf("深圳市"));
        editor->didSelectRowAtIndexPath(cities, {0, shenzhen});
        QCOMPARE(checked(), QStringList{"深圳市"});
        editor->didSelectRowAtIndexPath(provinces, {0, 0});
        QVERIFY(checked().isEmpty());
        editor->didSelectRowAtIndexPath(provinces, {0, guangdong});
        // The mark comes back with the province, which shows that the choice was kept while
        // another list was on show.
        QCOMPARE(checked(), QStringList{"深圳市"});
        QVERIFY(cities->indexPathForSelectedRow() == kit::IndexPath({0, shenzhen}));
        const int chongqing = int(KTCityToID::privinceArray().indexOf("重庆市"));
        editor->didSelectRowAtIndexPath(provinces, {0, chongqing});
        // The number of rows has to follow the province: 38 for 重庆市 and 5 for 宁夏省.
        QCOMPARE(cities->numberOfRowsInSection(0), 38);
        editor->didSelectRowAtIndexPath(provinces, {0, int(KTCityToID::privinceArray().indexOf("宁夏省"))});
        QCOMPARE(cities->numberOfRowsInSection(0), 5);
        // Another province shown: the chosen city is still what goes.
        editor->setHomeTownBlock(record());
        editor->save();
        env->waitForAnswer(1, "edituserinfo");
        // The list on show is that of 宁夏省, but the id sent is the one of 深圳市.
        QCOMPARE(sentBody(), (QJsonObject{{"hometown", "340"}}));
        env->clock.advance(1.6);
        QCOMPARE(completed, QStringList{"340"});
        QCOMPARE(cached("hometown"), QString("340"));
    }

    // Both place editors share KTPlaceEditor, so the title and the key are what sets this one
    // apart. With nothing saved it sends the id of 东城区.
    void locationSendsItsOwnKey()
    {
        auto* editor = push(new KTLocation);
        QCOMPARE(editor->title(), QString("所在地"));
        editor->save();
        env->waitForAnswer(1, "edituserinfo");
        QCOMPARE(sentBody(), (QJsonObject{{"location", "3155"}}));
    }
};

// The class is declared in a source file, so the moc output has to be included below it for
// Q_OBJECT to link.
KT_TEST(TestKTFieldEditors)
#include "tst_KTFieldEditors.moc"
