#include "UserLogin/KTEditMyInfo.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAnimationView.h"
#include "Common/KTCommonResources.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTUtility.h"
#include "Common/UIImage+SZKestrum.h"
#include "UserLogin/KTAccountCommon.h"
#include "UserLogin/KTLoginResources.h"
#include "kit/core/Clock.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Strings.h"
#include "kit/core/Value.h"
#include "kit/media/StillCamera.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The name an account carries until its owner picks one.
const QString kDefaultNickname = QStringLiteral("Olvano用户");
// What the form writes as the avatar at load: 7 characters, short of the 10 a real URL has.
const QString kNoAvatar = QStringLiteral("http://");

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

double H()
{
    return kit::Screen::mainScreen().bounds().height();
}

QColor blue()
{
    return kit::Color::rgb(96, 163, 230);
}

QColor pink()
{
    return kit::Color::rgb(248, 149, 171);
}

KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

}  // namespace

KTEditMyInfo::KTEditMyInfo(QObject* parent) : KTViewController(parent) {}

KTEditMyInfo::~KTEditMyInfo()
{
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

void KTEditMyInfo::viewDidLoad()
{
    KTViewController::viewDidLoad();
    KTLoginResources::load();
    m_selectSex = m_isNewUserRegister ? QStringLiteral("0") : session().sex();
    m_isSelectedBirthday = true;
    setNavigationBar();
    initSubViews();
    setTitle(QStringLiteral("完善信息"));
    m_isAccessTokenChanged = true;
    // Every opening asks for a new upload, whatever avatar the account had.
    session().setAvatar(kNoAvatar);
}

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
    for (QWidget* row :
         std::initializer_list<QWidget*>{headBGView(), modifyHead(), nickName(), nickNameLine(), manOrWoman(),
                                         manOrWomanLine(), birthday(), birthdayLine()})
        backGroundView()->addSubview(row);
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UITextFieldTextDidChangeNotification,
        [this](const kit::Notification&) { nickNameEditChanged(); }, nickName());
}

kit::ScrollView* KTEditMyInfo::backGroundView()
{
    if (!m_backGroundView) {
        m_backGroundView = new kit::ScrollView(QRectF(0, 0, W(), H() - 64));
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
        m_headBGView->setUserInteractionEnabled(true);
    }
    return m_headBGView;
}

kit::ImageView* KTEditMyInfo::headImage()
{
    if (!m_headImage) {
        const double s = kit::Screen::s();
        m_headImage = new kit::ImageView(QRectF((W() - 85 * s) / 2, (H() / 3 - 85 * s) / 2, 85 * s, 85 * s));
        m_headImage->setImage(kit::Image::named(QStringLiteral("DefaultHeadCameraImage")));
        m_headImage->setContentMode(kit::ContentMode::ScaleToFill);
        m_headImage->setMasksToBounds(true);
        m_headImage->setCornerRadius(85 * s / 2);
    }
    return m_headImage;
}

kit::Label* KTEditMyInfo::headImageModify()
{
    if (!m_headImageModify) {
        const double s = kit::Screen::s();
        const QRectF head = headImage()->frame();
        m_headImageModify = new kit::Label(QRectF(head.left(), head.bottom(), 85 * s, 30 * s));
        m_headImageModify->setText(QStringLiteral("修改头像"));
        m_headImageModify->setTextAlignment(kit::TextAlignment::Center);
        m_headImageModify->setTextColor(kit::Color::black());
        m_headImageModify->setFont(kit::Screen::font(15, 16));
    }
    return m_headImageModify;
}

kit::Button* KTEditMyInfo::modifyHead()
{
    if (!m_modifyHead) {
        const double s = kit::Screen::s();
        const QRectF head = headImage()->frame();
        m_modifyHead = new kit::Button(QRectF(head.left(), head.top(), 85 * s, 115 * s));
        m_modifyHead->setBackgroundColor(kit::Color::clear());
        m_modifyHead->addTarget(this, &KTEditMyInfo::onClickModifyHeadImage, kit::ControlEventTouchUpInside);
    }
    return m_modifyHead;
}

kit::Label* KTEditMyInfo::rowLabel(const QString& text)
{
    auto* label = new kit::Label(QRectF(0, 0, 80, 49 * kit::Screen::s()));
    label->setText(QStringLiteral("     ") + text);
    label->setTextColor(kit::Color::black());
    label->setFont(kit::Screen::font(16, 17));
    return label;
}

kit::TextField* KTEditMyInfo::nickName()
{
    if (!m_nickName) {
        const double s = kit::Screen::s();
        m_nickName = new kit::TextField(QRectF(0, H() / 3, W() - 15 * s, 45 * s));
        m_nickName->setFont(kit::Screen::font(15, 16));
        m_nickName->setBackgroundColor(kit::Color::clear());
        m_nickName->setTintColor(kit::Color::rgb(91, 194, 164));
        m_nickName->setTextColor(kit::Color::darkGray());
        m_nickName->setTextAlignment(kit::TextAlignment::Left);
        m_nickName->setKeyboardType(kit::TextField::KeyboardTypeDefault);
        m_nickName->setReturnKeyType(kit::TextField::ReturnKeyDone);
        m_nickName->setPlaceholder(QStringLiteral("请输入昵称(1〜8个字)"));
        m_nickName->setDelegate(this);
        m_nickName->setLeftView(rowLabel(QStringLiteral("昵称")));
        m_nickName->setLeftViewMode(kit::TextField::ViewModeAlways);

        auto* accessory = new kit::View(QRectF(0, 0, W(), 40));
        accessory->setBackgroundColor(kit::Color::groupTableViewBackground());
        auto* done = new kit::Button(QRectF(W() - 60, 0, 60, 40));
        done->setTitle(QStringLiteral("完成"));
        done->setTitleColor(kit::Color::rgb(91, 194, 164));
        QFont bold = kit::Screen::font(16, 17);
        bold.setBold(true);
        done->titleLabel()->setFont(bold);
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
    auto* line = new kit::View(QRectF(0, y, kit::Screen::mainScreen().bounds().width(), 1));
    line->setBackgroundColor(kit::Color::groupTableViewBackground());
    return line;
}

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
        m_manOrWoman = new kit::View(QRectF(0, nickNameLine()->frame().bottom(), W() - 15 * s, 45 * s));
        m_manOrWoman->setBackgroundColor(kit::Color::clear());
        m_manOrWoman->addSubview(rowLabel(QStringLiteral("性别")));
        const struct {
            int tag;
            double x;
            const char* title;
        } buttons[] = {{kManTag, 80, "男"}, {kWomanTag, 160, "女"}};
        for (const auto& b : buttons) {
            auto* button = new kit::Button(QRectF(b.x, 0, 50, 45 * s));
            button->setTag(b.tag);
            button->setTitle(QString::fromUtf8(b.title));
            button->titleLabel()->setFont(kit::Screen::font(15, 16));
            button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
            button->setBackgroundColor(kit::Color::clear());
            button->addTarget(this, &KTEditMyInfo::onCLickManOrWoman, kit::ControlEventTouchUpInside);
            m_manOrWoman->addSubview(button);
        }
        styleSexButtons(m_selectSex);
    }
    return m_manOrWoman;
}

void KTEditMyInfo::styleSexButtons(const QString& sex)
{
    kit::Button* man = qobject_cast<kit::Button*>(manOrWoman()->viewWithTag(kManTag));
    kit::Button* woman = qobject_cast<kit::Button*>(manOrWoman()->viewWithTag(kWomanTag));
    if (!man || !woman)
        return;
    const bool isMan = sex == u"1";
    const bool isWoman = sex == u"2";
    man->setImage(kit::Image::named(isMan ? QStringLiteral("EditMyInfoSexManSelected")
                                          : QStringLiteral("EditMyInfoSexMan")));
    man->setTitleColor(isMan ? blue() : kit::Color::darkGray());
    woman->setImage(kit::Image::named(isWoman ? QStringLiteral("EditMyInfoSexWomanSelected")
                                              : QStringLiteral("EditMyInfoSexWoman")));
    woman->setTitleColor(isWoman ? pink() : kit::Color::darkGray());
}

kit::View* KTEditMyInfo::manOrWomanLine()
{
    if (!m_manOrWomanLine)
        m_manOrWomanLine = separator(manOrWoman()->frame().bottom());
    return m_manOrWomanLine;
}

kit::View* KTEditMyInfo::birthday()
{
    if (!m_birthday) {
        const double s = kit::Screen::s();
        m_birthday = new kit::View(QRectF(0, manOrWomanLine()->frame().bottom(), W(), 45 * s));
        m_birthday->setBackgroundColor(kit::Color::clear());
        m_birthday->addSubview(rowLabel(QStringLiteral("生日")));
        auto* date = new kit::Button(QRectF(80, 0, W() - 80 - 20 * s, 45 * s));
        date->setTag(kBirthdayTag);
        date->titleLabel()->setFont(kit::Screen::font(15, 16));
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

kit::Button* KTEditMyInfo::sexButton(int tag) const
{
    return m_manOrWoman ? qobject_cast<kit::Button*>(m_manOrWoman->viewWithTag(tag)) : nullptr;
}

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

void KTEditMyInfo::onClickComplete()
{
    scrollTo(0);
    nickName()->resignFirstResponder();
}

void KTEditMyInfo::textFieldDidBeginEditing(kit::TextField* field)
{
    const double d =
        216 - H() + field->frame().bottom() + birthdayLine()->frame().bottom() - 4 * field->frame().height();
    scrollTo(d > 0 ? d + 20 : 0);
}

bool KTEditMyInfo::textFieldShouldReturn(kit::TextField* field)
{
    field->resignFirstResponder();
    return true;
}

void KTEditMyInfo::nickNameEditChanged()
{
    // The field learns about a composition only after announcing the change, so a
    // simplified-Chinese input is looked at once the event is through.
    if (kit::primaryInputLanguage() == u"zh-Hans")
        kit::onNextTurn(this, [this] { cutNickName(); });
    else
        cutNickName();
}

void KTEditMyInfo::cutNickName()
{
    kit::TextField* field = nickName();
    // A composition is cut only once it is committed.
    if (kit::primaryInputLanguage() == u"zh-Hans" && field->hasMarkedText())
        return;
    if (field->text().size() > kNickNameLength)
        field->setText(kit::Strings::cut(field->text(), kNickNameLength));
}

// ---- sex and birthday ------------------------------------------------------------------------

void KTEditMyInfo::onCLickManOrWoman(kit::Button* button)
{
    onClickComplete();
    if (button->tag() == kManTag)
        m_selectSex = QStringLiteral("1");
    else if (button->tag() == kWomanTag)
        m_selectSex = QStringLiteral("2");
    styleSexButtons(m_selectSex);
}

void KTEditMyInfo::onClickBirthday(kit::Button* button)
{
    onClickComplete();
    // Keep the birthday row above the 256-point picker.
    const double freeHeight = H() - birthdayLine()->frame().bottom() - 64;
    if (freeHeight < 256)
        scrollTo(256 - freeHeight);
    auto* picker = new KTDatePickView(this, button->currentTitle());
    picker->show();
}

void KTEditMyInfo::KTDatePickView_dateString(KTDatePickView*, const QString& dateString)
{
    if (auto* date = dateButton())
        date->setTitle(dateString);
    scrollTo(0);
    m_isSelectedBirthday = true;
}

void KTEditMyInfo::KTDatePickViewDisAppear(KTDatePickView*)
{
    scrollTo(0);
}

// ---- avatar ------------------------------------------------------------------------------------

void KTEditMyInfo::onClickModifyHeadImage()
{
    onClickComplete();
    kit::after(this, 0.5, [this] { showBottomAlerView(); });
}

void KTEditMyInfo::showBottomAlerView()
{
    KTActionSheetWithOthersButtonTitles({QStringLiteral("拍照"), QStringLiteral("从相册选择")}, this);
}

void KTEditMyInfo::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    // The picker covering the form is not a way out of it.
    if (buttonIndex == 1) {
        m_isAccessTokenChanged = false;
        localPhotoWithViewController(navigationController());
    } else if (buttonIndex == 2) {
        pickImageFromCamera();
        m_isAccessTokenChanged = false;
    }
}

kit::ImagePicker* KTEditMyInfo::makePicker(kit::ImagePicker::SourceType source)
{
    auto* picker = new kit::ImagePicker;
    picker->setSourceType(source);
    picker->setDelegate(this);
    picker->setAllowsEditing(true);
    return picker;
}

void KTEditMyInfo::askForAccess(const QString& message)
{
    if (KTUtility::getSystemVersion() >= 8)
        KTAlertWithMessageTwoButtonDelegateTag(message, QStringLiteral("我知道了"), QStringLiteral("前往"),
                                               this, 8000);
    else
        KTAlertWithMessageCancelButton(message, QStringLiteral("我知道了"), this);
}

void KTEditMyInfo::localPhotoWithViewController(kit::ViewController* controller)
{
    kit::ViewController* presenter = controller ? controller : this;
    kit::ImagePicker* picker = makePicker(kit::ImagePicker::SourceTypePhotoLibrary);
    // White bar items from here on, the album picker's bar included.
    kit::NavigationBar::appearance().tintColor = kit::Color::whiteColor();
    kit::NavigationBar::appearanceDidChange();
    presenter->presentViewController(picker, true);
    const auto status = kit::ImagePicker::photoLibraryAuthorizationStatus();
    if (status == kit::ImagePicker::Restricted || status == kit::ImagePicker::Denied)
        askForAccess(QStringLiteral("请开启访问相册的权限。"));
}

void KTEditMyInfo::pickImageFromCamera()
{
    if (!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera)) {
        notice(QStringLiteral("打开相机失败!"), 2, true);
        return;
    }
    auto* picker = makePicker(kit::ImagePicker::SourceTypeCamera);
    picker->setMediaTypes({kit::kUTTypeImage});
    presentViewController(picker, true);
    kit::StillCamera::captureFor(picker);
    const auto status = kit::ImagePicker::cameraAuthorizationStatus();
    if (status == kit::ImagePicker::Restricted || status == kit::ImagePicker::Denied)
        askForAccess(QStringLiteral("请开启访问相机的权限。"));
}

void KTEditMyInfo::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    alertView->removeFromSuperview();
    if (buttonIndex == 1 && kit::Application::canOpenSettings())
        kit::Application::openSettings();
}

void KTEditMyInfo::imagePickerController(kit::ImagePicker* picker, const QVariantMap& info)
{
    picker->dismissViewControllerAnimated(true);
    if (info.value(kit::UIImagePickerControllerMediaType).toString() == kit::kUTTypeImage)
        uploadHeaderImage(info.value(kit::UIImagePickerControllerEditedImage).value<QImage>());
    m_isAccessTokenChanged = true;
}

void KTEditMyInfo::imagePickerControllerDidCancel(kit::ImagePicker* picker)
{
    picker->dismissViewControllerAnimated(true);
    m_isAccessTokenChanged = true;
}

void KTEditMyInfo::uploadHeaderImage(const QImage& image)
{
    KTAccount::startLoading(m_loading, QStringLiteral("正在上传"), this);
    const kit::Image picked(image);
    // Never at camera resolution: the screen's pixel width at most, JPEG quality 0.5.
    const kit::Image scaled =
        SZKestrum::imageCompressOriginalImage(picked, kit::Screen::mainScreen().currentModeWidth());
    KTUserAccountInterface::shareKTAppInterface().uploadHeaderWithImageData(
        scaled.jpegData(0.5),
        [this, picked](const QJsonValue& reply) {
            KTAccount::stopLoading(m_loading);
            const auto result = KTAccount::resultOf(reply);
            if (!result)
                return;
            const QJsonObject object = reply.toObject();
            if (*result != 0) {
                notice(kit::textOrEmpty(object.value(QStringLiteral("msg"))), 2, true);
                return;
            }
            notice(QStringLiteral("头像上传成功"), 2, true,
                   [this, picked] { headImage()->setImage(picked); });
            session().setAvatar(kit::textOrEmpty(object.value(QStringLiteral("avatar"))));
        },
        [this](const kit::HttpError&) {
            KTAccount::stopLoading(m_loading);
            KTAccount::showNetworkFailure(backGroundView());
        },
        this);
}

// ---- saving --------------------------------------------------------------------------------------

void KTEditMyInfo::notice(const QString& text, int kind, bool visibleArea, std::function<void()> then)
{
    kit::ScrollView* background = backGroundView();
    const QRectF frame = visibleArea ? background->bounds() : background->frame();
    KTAccount::showNotice(background, frame, text, kind, this, std::move(then));
}

void KTEditMyInfo::onClickRightButtonItem()
{
    onClickComplete();
    if (session().avatar().size() <= 9) {
        notice(QStringLiteral("请上传一张头像"), 0, false);
        return;
    }
    const QString name = nickName()->text();
    if (name.isEmpty()) {
        notice(QStringLiteral("请输入昵称！"), 0, false);
        return;
    }
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9\u4e00-\u9fa5]+$"));
    if (!pattern.match(name).hasMatch()) {
        notice(QStringLiteral("昵称只能为英文，汉字和数字！"), 2, true);
        return;
    }
    if (m_selectSex == u"0") {
        notice(QStringLiteral("请选择性别！"), 0, false);
        return;
    }
    if (!m_isSelectedBirthday) {
        notice(QStringLiteral("请选择生日！"), 0, false);
        return;
    }
    kit::Button* date = dateButton();
    const QJsonObject body{
        {"nickname", name},
        {"birthday", date ? date->currentTitle() : QString()},
        {"sex", kit::intValue(m_selectSex)},
        {"avatars", QJsonArray{session().avatar()}},
    };
    KTAccount::startLoading(m_loading, QStringLiteral("正在提交"), this);
    KTUserAccountInterface::shareKTAppInterface().modifyUserInfoWithDic(
        body,
        [this](const QJsonValue& reply) {
            KTAccount::stopLoading(m_loading);
            const auto result = KTAccount::resultOf(reply);
            if (!result)
                return;
            if (*result != 0) {
                notice(kit::textOrEmpty(reply.toObject().value(QStringLiteral("msg"))), 0, false);
                return;
            }
            m_isAccessTokenChanged = false;
            if (!nickName()->text().isEmpty())
                session().setNickname(nickName()->text());
            notice(QStringLiteral("保存成功"), 0, false, [this] {
                kit::NotificationCenter::defaultCenter().post(KTAccount::kKTEditMyInfoNotification);
                if (auto* navigation = navigationController())
                    navigation->popToRootViewControllerAnimated(true);
            });
        },
        [this](const kit::HttpError&) {
            KTAccount::stopLoading(m_loading);
            KTAccount::showNetworkFailure(backGroundView());
        },
        this);
}
