/*
 * Lets a user fill in avatar, nickname, sex and birthday. The views are built on first use, and
 * each row below the nickname takes its position from the one above, so asking for a lower row
 * builds the rows it hangs from. A picked photo is uploaded at once, while the other fields wait
 * for the right bar item, which gathers a profile, has KTProfileSaving check it and only then
 * saves. m_isAccessTokenChanged ties these paths to viewDidDisappear: while it is set, leaving the
 * form overwrites the access token.
 */
#include "UserLogin/KTEditMyInfo.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAnimationView.h"
#include "Common/KTApp.h"
#include "Common/KTAvatarPicker.h"
#include "Common/KTCommonResources.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTLoginResources.h"
#include "Common/KTStyle.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTNicknameLimit.h"
#include "UserLogin/KTSexChoice.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/ui/Animation.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {

// Marks the date button inside the birthday row, so that dateButton() can find it without a member
// of its own.
constexpr int kBirthdayTag = 8003;
constexpr int kNickNameLength = 8;

// The name an account carries until its owner picks one.
const QString kDefaultNickname = QStringLiteral("Olvano用户");
// What the form writes as the avatar at load: 7 characters, short of the 10 a real URL has.
const QString kNoAvatar = QStringLiteral("http://");

using KTStyle::H;
using KTStyle::W;

using KTApp::session;

}  // namespace

KTEditMyInfo::KTEditMyInfo(QObject* parent) : KTViewController(parent), m_saving(new KTProfileSaving(this)) {}

KTEditMyInfo::~KTEditMyInfo() = default;

// m_isNewUserRegister has to be set before this runs, because it decides whether the rows start
// empty or from the session.
void KTEditMyInfo::viewDidLoad()
{
    KTViewController::viewDidLoad();
    KTLoginResources::load();
    // Must precede initSubViews, which hands the value to the sex row when that row is built.
    m_selectSex = m_isNewUserRegister ? QStringLiteral("0") : session().sex();
    // Assumed true first; birthday(), called from initSubViews, sets it back to false when there
    // is no date to show. Moving this line below initSubViews would undo that.
    m_isSelectedBirthday = true;
    setNavigationBar();
    initSubViews();
    setTitle(QStringLiteral("完善信息"));
    m_isAccessTokenChanged = true;
    // Every opening asks for a new upload, whatever avatar the account had.
    session().setAvatar(kNoAvatar);
}

// Runs whenever the form leaves the screen, also when another screen covers it. The flag is
// cleared while the photo picker is open and after a successful save, so in those cases the token
// stays.
void KTEditMyInfo::viewDidDisappear(bool animated)
{
    KTViewController::viewDidDisappear(animated);
    if (m_isAccessTokenChanged)
        session().setAccess_token(QStringLiteral("0"));
}

void KTEditMyInfo::setNavigationBar()
{
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTEditMyInfo::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(
        QStringLiteral("完成"), kit::BarButtonItem::StylePlain, this, &KTEditMyInfo::onClickRightButtonItem));
}

// The flag is left set, so going back without saving makes viewDidDisappear write "0" as the
// access token.
void KTEditMyInfo::onClickLeftButtonItem()
{
    if (auto* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// ---- views ---------------------------------------------------------------------------------

void KTEditMyInfo::initSubViews()
{
    view()->addSubview(backGroundView());
    headBGView()->addSubview(headImage());
    headBGView()->addSubview(headImageModify());
    // The order is also the stacking order: modifyHead is transparent and must come after
    // headBGView to lie over the avatar and receive its taps.
    for (QWidget* row :
         std::initializer_list<QWidget*>{headBGView(), modifyHead(), nickName(), nickNameLine(), manOrWoman(),
                                         manOrWomanLine(), birthday(), birthdayLine()})
        backGroundView()->addSubview(row);
    new KTNicknameLimit(nickName(), kNickNameLength, this);
}

kit::ScrollView* KTEditMyInfo::backGroundView()
{
    if (!m_backGroundView) {
        // The height leaves out the bars above the form, while the rows inside are placed from the
        // view's own top.
        m_backGroundView = new kit::ScrollView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_backGroundView->setShowsVerticalScrollIndicator(false);
        m_backGroundView->setBackgroundColor(kit::Color::clear());
        m_backGroundView->setDelegate(this);
    }
    return m_backGroundView;
}

kit::ImageView* KTEditMyInfo::headBGView()
{
    if (!m_headBGView) {
        m_headBGView = new kit::ImageView(QRectF(0, 0, W(), H() / 3));
        m_headBGView->setBackgroundColor(kit::Color::clear());
        // Image views commonly ignore touches by default, so this is switched on explicitly.
        m_headBGView->setUserInteractionEnabled(true);
    }
    return m_headBGView;
}

kit::ImageView* KTEditMyInfo::headImage()
{
    if (!m_headImage) {
        const double s = kit::Screen::s();
        // Centres the avatar in the top third of the form. With W = 320, H = 600 and s = 1 the
        // square starts at ((320 - 85) / 2, (200 - 85) / 2) = (117.5, 57.5).
        m_headImage = new kit::ImageView(QRectF((W() - 85 * s) / 2, (H() / 3 - 85 * s) / 2, 85 * s, 85 * s));
        m_headImage->setImage(kit::Image::named(QStringLiteral("DefaultHeadCameraImage")));
        m_headImage->setContentMode(kit::ContentMode::ScaleToFill);
        m_headImage->setMasksToBounds(true);
        // Half the side as radius turns the square into a circle; the mask above cuts the photo to
        // it.
        m_headImage->setCornerRadius(85 * s / 2);
    }
    return m_headImage;
}

kit::Label* KTEditMyInfo::headImageModify()
{
    if (!m_headImageModify) {
        const double s = kit::Screen::s();
        const QRectF head = headImage()->frame();
        // Sits directly under the avatar and has the same width, so the centred caption lines up
        // with it.
        m_headImageModify = new kit::Label(QRectF(head.left(), head.bottom(), 85 * s, 30 * s));
        m_headImageModify->setText(QStringLiteral("修改头像"));
        m_headImageModify->setTextAlignment(kit::TextAlignment::Center);
        m_headImageModify->setTextColor(kit::Color::black());
        m_headImageModify->setFont(KTStyle::secondaryFont());
    }
    return m_headImageModify;
}

kit::Button* KTEditMyInfo::modifyHead()
{
    if (!m_modifyHead) {
        const double s = kit::Screen::s();
        const QRectF head = headImage()->frame();
        // Covers the avatar and its caption together: 85 + 30 = 115 points high before scaling.
        // The frame can be reused as it is because headBGView starts at the origin of the form.
        m_modifyHead = new kit::Button(QRectF(head.left(), head.top(), 85 * s, 115 * s));
        m_modifyHead->setBackgroundColor(kit::Color::clear());
        m_modifyHead->addTarget(this, &KTEditMyInfo::onClickModifyHeadImage, kit::ControlEventTouchUpInside);
    }
    return m_modifyHead;
}

// Makes a new label on each call, as every row needs its own. The leading spaces act as the left
// margin, and the width of 80 is where the date button begins in the birthday row.
kit::Label* KTEditMyInfo::rowLabel(const QString& text)
{
    auto* label = new kit::Label(QRectF(0, 0, 80, 49 * kit::Screen::s()));
    label->setText(QStringLiteral("     ") + text);
    label->setTextColor(kit::Color::black());
    label->setFont(KTStyle::bodyFont());
    return label;
}

// The stored name is filled in only when the field is first built; later calls return the field
// with whatever the user has typed.
kit::TextField* KTEditMyInfo::nickName()
{
    if (!m_nickName) {
        const double s = kit::Screen::s();
        m_nickName = new kit::TextField(QRectF(0, H() / 3, W() - 15 * s, 45 * s));
        m_nickName->setFont(KTStyle::secondaryFont());
        m_nickName->setBackgroundColor(kit::Color::clear());
        m_nickName->setTintColor(KTStyle::green());
        m_nickName->setTextColor(kit::Color::darkGray());
        m_nickName->setTextAlignment(kit::TextAlignment::Left);
        m_nickName->setKeyboardType(kit::TextField::KeyboardTypeDefault);
        m_nickName->setReturnKeyType(kit::TextField::ReturnKeyDone);
        m_nickName->setPlaceholder(QStringLiteral("请输入昵称(1〜8个字)"));
        m_nickName->setDelegate(this);
        m_nickName->setLeftView(rowLabel(QStringLiteral("昵称")));
        m_nickName->setLeftViewMode(kit::TextField::ViewModeAlways);

        // A bar above the keyboard with its own button, which ends editing through onClickComplete
        // and so also scrolls the form back.
        auto* accessory = new kit::View(QRectF(0, 0, W(), 40));
        accessory->setBackgroundColor(kit::Color::groupTableViewBackground());
        auto* done = new kit::Button(QRectF(W() - 60, 0, 60, 40));
        done->setTitle(QStringLiteral("完成"));
        done->setTitleColor(KTStyle::green());
        done->titleLabel()->setFont(KTStyle::boldBodyFont());
        done->setBackgroundColor(kit::Color::clear());
        done->addTarget(this, &KTEditMyInfo::onClickComplete, kit::ControlEventTouchUpInside);
        accessory->addSubview(done);
        m_nickName->setInputAccessoryView(accessory);

        // A new user, or an account still under the default name, starts empty.
        const QString stored = session().nickname();
        if (!m_isNewUserRegister && stored != kDefaultNickname)
            m_nickName->setText(stored);
    }
    return m_nickName;
}

static kit::View* separator(double y)
{
    auto* line = new kit::View(QRectF(0, y, KTStyle::W(), 1));
    line->setBackgroundColor(kit::Color::groupTableViewBackground());
    return line;
}

// The position is fixed when the line is built and does not follow later changes to the row above.
// The other separators work in the same way.
kit::View* KTEditMyInfo::nickNameLine()
{
    if (!m_nickNameLine)
        m_nickNameLine = separator(nickName()->frame().bottom());
    return m_nickNameLine;
}

kit::View* KTEditMyInfo::manOrWoman()
{
    if (!m_manOrWoman) {
        const double s = kit::Screen::s();
        m_manOrWoman = new KTSexChoice(QRectF(0, nickNameLine()->frame().bottom(), W() - 15 * s, 45 * s),
                                       rowLabel(QStringLiteral("性别")), m_selectSex);
        // The row only reports which sex was asked for; onCLickManOrWoman records it and sends the
        // choice back to be shown.
        connect(m_manOrWoman, &KTSexChoice::asked, this, &KTEditMyInfo::onCLickManOrWoman);
    }
    return m_manOrWoman;
}

kit::View* KTEditMyInfo::manOrWomanLine()
{
    if (!m_manOrWomanLine)
        m_manOrWomanLine = separator(manOrWoman()->frame().bottom());
    return m_manOrWomanLine;
}

// Building this row also settles m_isSelectedBirthday: it becomes false for a new user or an empty
// stored date, and otherwise keeps the true set in viewDidLoad.
kit::View* KTEditMyInfo::birthday()
{
    if (!m_birthday) {
        const double s = kit::Screen::s();
        m_birthday = new kit::View(QRectF(0, manOrWomanLine()->frame().bottom(), W(), 45 * s));
        m_birthday->setBackgroundColor(kit::Color::clear());
        m_birthday->addSubview(rowLabel(QStringLiteral("生日")));
        // Begins where the 80-point row label ends and stops 20 * s short of the right edge, where
        // the arrow is placed.
        auto* date = new kit::Button(QRectF(80, 0, W() - 80 - 20 * s, 45 * s));
        date->setTag(kBirthdayTag);
        date->titleLabel()->setFont(KTStyle::secondaryFont());
        date->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
        date->setTitleColor(kit::Color::darkGray());
        date->addTarget(this, &KTEditMyInfo::onClickBirthday, kit::ControlEventTouchUpInside);
        if (m_isNewUserRegister) {
            date->setTitle(QString());
            m_isSelectedBirthday = false;
        } else {
            const QString stored = session().birthday();
            date->setTitle(stored);
            if (stored.isEmpty())
                m_isSelectedBirthday = false;
        }
        m_birthday->addSubview(date);
        auto* arrow = new kit::ImageView(QRectF(W() - 20 * s, 0, 20, 45 * s));
        arrow->setImage(kit::Image::named(QStringLiteral("EditMyInfoRightArrow")));
        arrow->setContentMode(kit::ContentMode::Center);
        m_birthday->addSubview(arrow);
    }
    return m_birthday;
}

kit::View* KTEditMyInfo::birthdayLine()
{
    if (!m_birthdayLine)
        m_birthdayLine = separator(birthday()->frame().bottom());
    return m_birthdayLine;
}

// Answers null until the sex row has been built, and does not build it, unlike the getters above.
kit::Button* KTEditMyInfo::sexButton(int tag) const
{
    return m_manOrWoman ? m_manOrWoman->button(tag) : nullptr;
}

// Null before the birthday row exists, so callers test the result. The cast also gives null if the
// tagged view is not a button.
kit::Button* KTEditMyInfo::dateButton() const
{
    return m_birthday ? qobject_cast<kit::Button*>(m_birthday->viewWithTag(kBirthdayTag)) : nullptr;
}

// ---- keyboard and scrolling ----------------------------------------------------------------

void KTEditMyInfo::scrollTo(double y)
{
    kit::ScrollView* background = backGroundView();
    kit::animate(0.3, [background, y] { background->setContentOffset(QPointF(0, y)); });
}

// Called first by the sex, birthday, avatar and save actions, so each of them starts with the
// keyboard down and the form at the top.
void KTEditMyInfo::onClickComplete()
{
    scrollTo(0);
    nickName()->resignFirstResponder();
}

void KTEditMyInfo::textFieldDidBeginEditing(kit::TextField* field)
{
    // For the nickname field the row heights cancel out and d comes to kKeyboardHeight - H / 3 +
    // 3, the 3 being the separators. With H = 600 and a keyboard of 250 that is 53, so the form
    // scrolls to 73; a d of zero or less scrolls it to the top.
    const double d = KTStyle::kKeyboardHeight - H() + field->frame().bottom() +
                     birthdayLine()->frame().bottom() - 4 * field->frame().height();
    scrollTo(d > 0 ? d + 20 : 0);
}

// Giving up the keyboard here does not scroll the form back; onClickComplete does both.
bool KTEditMyInfo::textFieldShouldReturn(kit::TextField* field)
{
    field->resignFirstResponder();
    return true;
}

// ---- sex and birthday ------------------------------------------------------------------------

void KTEditMyInfo::onCLickManOrWoman(const QString& sex)
{
    // m_selectSex is the value that gets saved, so it is updated together with the row that shows
    // it.
    onClickComplete();
    m_selectSex = sex;
    m_manOrWoman->setChoice(m_selectSex);
}

void KTEditMyInfo::onClickBirthday(kit::Button* button)
{
    // Has to come before the scroll below, since it sends the form back to the top.
    onClickComplete();
    // Keep the birthday row above the 256-point picker.
    const double freeHeight = H() - birthdayLine()->frame().bottom() - KTStyle::kTopBarsHeight;
    // With 200 points free under the row the form moves up by 256 - 200 = 56; with 256 or more it
    // stays where it is.
    if (freeHeight < 256)
        scrollTo(256 - freeHeight);
    // The picker is given the date now shown, which is an empty text when none has been chosen.
    auto* picker = new KTDatePickView(this, button->currentTitle());
    picker->show();
}

// The button's title is the only place the chosen date is kept; onClickRightButtonItem reads it
// back from there.
void KTEditMyInfo::KTDatePickView_dateString(KTDatePickView*, const QString& dateString)
{
    if (auto* date = dateButton())
        date->setTitle(dateString);
    scrollTo(0);
    // Set only when a date is delivered; closing the picker without one leaves the flag as it was.
    m_isSelectedBirthday = true;
}

// Undoes the scroll made in onClickBirthday, whether or not a date was chosen.
void KTEditMyInfo::KTDatePickViewDisAppear(KTDatePickView*)
{
    scrollTo(0);
}

// ---- avatar ------------------------------------------------------------------------------------

KTAvatarPicker* KTEditMyInfo::avatarPicker()
{
    // One picker is built on first use and kept for later taps. Its handlers hold a plain `this`,
    // so it must not call them after the form is gone.
    if (!m_avatarPicker) {
        KTAvatarPicker::Texts texts{
            .camera = QStringLiteral("拍照"),
            .album = QStringLiteral("从相册选择"),
            .noCamera = QStringLiteral("打开相机失败!"),
            .albumRefused = QStringLiteral("请开启访问相册的权限。"),
            .cameraRefused = QStringLiteral("请开启访问相机的权限。"),
            .dismiss = QStringLiteral("我知道了"),
            .openSettings = QStringLiteral("前往"),
            .sheetTag = 12345,
            .accessDialogTag = 8000,
        };
        // The picker covering the form is not a way out of it.
        KTAvatarPicker::Handlers handlers{
            .pickerOpens = [this] { m_isAccessTokenChanged = false; },
            .pickerCloses = [this] { m_isAccessTokenChanged = true; },
            .picked = [this](const QImage& photo) { uploadHeaderImage(photo); },
            .notice = [this](const QString& text) { notice(text, 2, true); },
        };
        m_avatarPicker = new KTAvatarPicker(this, std::move(texts), std::move(handlers));
    }
    return m_avatarPicker;
}

void KTEditMyInfo::onClickModifyHeadImage()
{
    onClickComplete();
    // The wait outlasts the 0.3 s scroll started by onClickComplete, so the sheet appears once the
    // form has come to rest.
    kit::after(this, 0.5, [this] { avatarPicker()->showSheet(); });
}

// Wraps the caller's two handlers so that each of the four endings takes the loading view away
// first. Both `done` and `refused` must hold a function, since they are called without a test.
KTProfileSaving::Outcome KTEditMyInfo::outcome(std::function<void()> done,
                                               std::function<void(const QString&)> refused)
{
    auto stop = [this] { KTAccount::stopLoading(m_loading); };
    return {
        .done =
            [stop, done = std::move(done)] {
                stop();
                done();
            },
        .refused =
            [stop, refused = std::move(refused)](const QString& text) {
                stop();
                refused(text);
            },
        .unreadable = stop,
        .failed =
            [this, stop] {
                stop();
                KTAccount::showNetworkFailure(backGroundView());
            },
    };
}

// The avatar is sent on its own, ahead of the other fields. The save later takes it from the
// session, not from the picture shown in the form.
void KTEditMyInfo::uploadHeaderImage(const QImage& image)
{
    KTAccount::startLoading(m_loading, QStringLiteral("正在上传"), this);
    // Made before the request because `image` is only a reference, while the handlers run later
    // and need the photo themselves.
    const kit::Image picked(image);
    m_saving->uploadAvatar(image, outcome(
                                      [this, picked] {
                                          // The new picture replaces the old one only when the
                                          // success notice closes; a refused or failed upload
                                          // leaves the old one in place.
                                          notice(QStringLiteral("头像上传成功"), 2, true,
                                                 [this, picked] { headImage()->setImage(picked); });
                                      },
                                      [this](const QString& text) { notice(text, 2, true); }));
}

// ---- saving --------------------------------------------------------------------------------------

void KTEditMyInfo::notice(const QString& text, int kind, bool visibleArea, std::function<void()> then)
{
    kit::ScrollView* background = backGroundView();
    // bounds() is the view's area in its own coordinates, frame() its place in the parent; the
    // caller chooses which one the notice is laid over.
    const QRectF frame = visibleArea ? background->bounds() : background->frame();
    KTAccount::showNotice(background, frame, text, kind, this, std::move(then));
}

// Gathers the profile from the session, the fields and the flags, and goes no further than the
// first problem that check reports.
void KTEditMyInfo::onClickRightButtonItem()
{
    onClickComplete();
    kit::Button* date = dateButton();
    const KTProfileSaving::Profile profile{
        .avatar = session().avatar(),
        .nickname = nickName()->text(),
        .sex = m_selectSex,
        .birthdaySelected = m_isSelectedBirthday,
        .birthday = date ? date->currentTitle() : QString(),
    };
    // Checked before the loading view starts, so this early return has nothing to take down.
    if (const auto problem = KTProfileSaving::check(profile)) {
        notice(problem->text, problem->kind, problem->visibleArea);
        return;
    }
    KTAccount::startLoading(m_loading, QStringLiteral("正在提交"), this);
    m_saving->save(profile, outcome(
                                [this] {
                                    // Cleared as soon as the save succeeds and before the form is
                                    // popped; otherwise viewDidDisappear would replace the token
                                    // of the profile just saved with "0".
                                    m_isAccessTokenChanged = false;
                                    notice(QStringLiteral("保存成功"), 0, false, [this] {
                                        // Posted before the pop, so observers hear of the change
                                        // while the form is still on the navigation stack.
                                        kit::NotificationCenter::defaultCenter().post(
                                            KTAccount::kKTEditMyInfoNotification);
                                        // Goes back to the root screen, past the steps that led
                                        // here, whereas the left bar item goes back by one.
                                        if (auto* navigation = navigationController())
                                            navigation->popToRootViewControllerAnimated(true);
                                    });
                                },
                                [this](const QString& text) { notice(text, 0, false); }));
}
