// The profile editor from the account stand-in: the editor with three photos and an empty
// slot and the badge, and scrolled down to the last rows and the interests with an offered
// batch; a slot's sheet; the photo library a slot opens; the discard dialog; and each field editor (nickname
// with its hint, company, signature with its placeholder, QQ, sex with "女" checked, birthday on 17 May 1990,
// home town with 深圳市 checked under 广东省).
#include "Pages.h"
#include "ProfileStage.h"

#include "Common/KTCityToID.h"
#include "Common/KTUtility.h"
#include "Profile/KTBirthday.h"
#include "Profile/KTEditMyInfoInterestsButton.h"
#include "Profile/KTEditMyInfoTabelHeaderView.h"
#include "Profile/KTEditMyInfoViewController.h"
#include "Profile/KTHometown.h"
#include "Profile/KTMyInfoInterestsView.h"
#include "Profile/KTMyInforModel.h"
#include "Profile/KTNickname.h"
#include "Profile/KTQQNumber.h"
#include "Profile/KTSex.h"
#include "Profile/KTSign.h"
#include "kit/core/Clock.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"

namespace gallery {

namespace {

namespace fx = kt::test::fixtures;

// The first five shots show the full editor in different states; from Nickname on, each shot has a
// field editor made by fieldEditor().
enum class EditorShot {
    Editor,
    Scrolled,
    SlotSheet,
    Album,
    Discard,
    Nickname,
    Company,
    Sign,
    QQ,
    Sex,
    Birthday,
    Hometown
};

// The photos and the server's first batch have come in.
bool loaded(KTEditMyInfoViewController* screen, const QStringList& firstBatch)
{
    const auto& buttons = screen->editMyInfoHeaderView()->iconButtonArray();
    // A slot showing either of these two images has no photo yet, so finding one of them in a slot
    // means the wait must go on.
    const kit::Image add = kit::Image::named(QStringLiteral("EditMyInfoHeaderIconAdd"));
    const kit::Image loading = kit::Image::named(QStringLiteral("EditMyInfoHeaderMainIconAdd"));
    // Only slots 0 to 2 are checked, since the fixture has three photos. A slot without a photo
    // would keep its icon and hold the wait until its time limit.
    for (int slot = 0; slot < 3; ++slot) {
        const kit::Image shown = buttons.at(slot)->imageForState(kit::ControlStateNormal);
        if (shown == add || shown == loading)
            return false;
    }
    QStringList offered;
    for (KTEditMyInfoInterestsButton* tag : screen->tableViewFootView()->buttonInterestModelArray())
        offered << tag->titleForState(kit::ControlStateNormal);
    // The lists are compared by content and order, so a missing, extra or moved tag counts as not
    // loaded.
    return offered == firstBatch;
}

// Gives a new editor filled from the record, or nullptr for a shot that belongs to the full
// editor. The caller uses that null to choose its branch, and pushes the editor otherwise.
kit::ViewController* fieldEditor(EditorShot shot, const KTMyInforModel& record)
{
    switch (shot) {
        case EditorShot::Nickname:
        case EditorShot::Company: {
            auto* editor = new KTNickname;
            // One class edits both fields, so the mode and the text must be chosen by the same
            // test: the company flag goes with record.company, the nickname with record.nickname.
            editor->setIsEditeCompany(shot == EditorShot::Company);
            editor->setNickName(shot == EditorShot::Company ? record.company : record.nickname);
            return editor;
        }
        case EditorShot::Sign: {
            auto* editor = new KTSign;
            editor->setSign(QString());
            return editor;
        }
        case EditorShot::QQ: {
            auto* editor = new KTQQNumber;
            editor->setQqNumber(record.QQ);
            return editor;
        }
        case EditorShot::Sex: {
            auto* editor = new KTSex;
            editor->setSex(QStringLiteral("2"));
            return editor;
        }
        case EditorShot::Birthday: {
            auto* editor = new KTBirthday;
            editor->setBirthday(QStringLiteral("1990-05-17"));
            return editor;
        }
        case EditorShot::Hometown:
            return new KTHometown;
        // Editor, Scrolled, SlotSheet, Album and Discard end here. A new field shot without its
        // own case would also land here and show the full editor.
        default:
            return nullptr;
    }
}

QImage editorScreen(kit::VirtualClock& clock, EditorShot shot)
{
    ProfileStage stage(clock);
    if (!stage.ready())
        return {};
    // The record is parsed straight from the fixture's reply, without a request. The media base
    // was filled in by the stage, so the stage must be ready first.
    auto record = KTMyInforModel::detailWithNSDictionary(fx::ownProfileReply(stage.data->mediaBase));
    if (kit::ViewController* editor = fieldEditor(shot, *record)) {
        stage.push(editor);
        settle(clock, 4);
        // Only the signature and home-town editors need acting on after they are shown; for the
        // others both casts give null and the screen stays as pushed.
        if (auto* sign = qobject_cast<KTSign*>(editor)) {
            // Typing a character and deleting it shows the placeholder.
            sign->signTextView()->setText(QStringLiteral("a"));
            sign->signTextView()->setText(QString());
            // The change handler is called once, after both edits, so it finds the text empty.
            sign->textViewEditChanged();
        } else if (auto* hometown = qobject_cast<KTHometown*>(editor)) {
            // As a user taps: the province row, then the city row scrolled into view.
            const int guangdong = int(KTCityToID::privinceArray().indexOf(QStringLiteral("广东省")));
            hometown->provinceTable()->selectRowAtIndexPath({0, guangdong}, false,
                                                            kit::TableView::ScrollPositionNone);
            // Handling the province row has to come before the city lookup below, which reads
            // cityOfProvinceArray() for the chosen province.
            hometown->didSelectRowAtIndexPath(hometown->provinceTable(), {0, guangdong});
            const int shenzhen = int(hometown->cityOfProvinceArray().indexOf(QStringLiteral("深圳市")));
            // The city may lie below the visible rows, so its row is brought to the middle of the
            // table before it is chosen.
            hometown->cityTable()->scrollToRowAtIndexPath({0, shenzhen}, kit::TableView::ScrollPositionMiddle,
                                                          false);
            hometown->didSelectRowAtIndexPath(hometown->cityTable(), {0, shenzhen});
        }
        settle(clock, 8);
    } else {
        auto* screen = new KTEditMyInfoViewController;
        // The model is set before the push, so the screen already has its record when it is shown.
        screen->setMyInfoModel(record);
        stage.push(screen);
        // The photos and the offered batch come over loopback.
        const QStringList firstBatch = [] {
            // The JSON batch is turned into a list of titles once, in the form loaded() compares
            // with the buttons on every pass of the wait.
            QStringList names;
            for (const QJsonValue& name : fx::interestBatch(0))
                names << name.toString();
            return names;
        }();
        // The wait gives up after the stage's default of 10000 ms and reports nothing, so the
        // steps below then act on whatever has loaded.
        stage.waitUntil([&] { return loaded(screen, firstBatch); });
        if (shot == EditorShot::Scrolled) {
            kit::TableView* table = screen->editMyInfoTableView();
            table->setContentOffset(table->maximumContentOffset());
        } else if (shot == EditorShot::SlotSheet) {
            // The event is sent to the slot's own button, so the sheet opens through the same
            // handler as a tap.
            screen->editMyInfoHeaderView()->iconButton1()->sendActionsForControlEvents(
                kit::ControlEventTouchUpInside);
        } else if (shot == EditorShot::Album) {
            screen->LocalPhotoWithViewController();
        } else if (shot == EditorShot::Discard) {
            // The interests are changed before the left button is pressed, so the editor has an
            // unsaved change to ask about. In the other order the press would come while nothing
            // had changed.
            screen->backCellMyInterestsArrayWith({QStringLiteral("旅行"), QStringLiteral("摄影")});
            screen->onClickLeftButtonItem();
        }
        settle(clock, 8);
    }
    const QImage image = renderWindow(stage.window());
    // The interests are kept in the user defaults under this key. They are removed once the image
    // is taken, so they do not reach a page rendered later.
    KTUtility::removeObjectForKey(QString::fromLatin1(KTEditMyInfoViewController::kUserInterests));
    return image;
}

const PageRegistrar profileEditorScreens([] {
    auto page = [](const char* name, EditorShot shot) {
        // The shot is captured by value because the page's function outlives this helper's
        // parameters.
        return Page{QString::fromLatin1(name),
                    [shot](kit::VirtualClock& clock) { return editorScreen(clock, shot); }};
    };
    return QList<Page>{
        page("profile-editor", EditorShot::Editor),
        page("profile-editor-scrolled", EditorShot::Scrolled),
        page("profile-editor-slot-sheet", EditorShot::SlotSheet),
        page("profile-editor-album", EditorShot::Album),
        page("profile-editor-discard-dialog", EditorShot::Discard),
        page("profile-editor-nickname", EditorShot::Nickname),
        page("profile-editor-company", EditorShot::Company),
        page("profile-editor-signature", EditorShot::Sign),
        page("profile-editor-qq", EditorShot::QQ),
        page("profile-editor-sex", EditorShot::Sex),
        page("profile-editor-birthday", EditorShot::Birthday),
        page("profile-editor-home-town", EditorShot::Hometown),
    };
});

}  // namespace

}  // namespace gallery
