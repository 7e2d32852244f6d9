/*
 * Lays out the cover screen as two source rows, a caption and a recommended picture, stacked from
 * the top, each placed from the bottom edge of the one before. The constructor prepares the photo
 * picker with its handlers, and viewDidLoad builds the views that those handlers and the taps work
 * on. Taps on the rows go to the picker, while a tap on the picture only changes its selected
 * state.
 */
#include "Profile/KTAlterCoverController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAvatarPicker.h"
#include "Common/KTCommonResources.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "Profile/KTProfileResources.h"
#include "kit/core/Log.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/TextMetrics.h"

namespace {

using KTStyle::W;

// A plain light gray view used as a divider. It has no parent yet; the caller places it with
// addSubview.
kit::View* line(const QRectF& frame)
{
    auto* view = new kit::View(frame);
    view->setBackgroundColor(kit::Color::lightGray());
    return view;
}

}  // namespace

KTAlterCoverController::KTAlterCoverController(QObject* parent) : KTViewController(parent)
{
    // The resource sets are loaded here, ahead of the images that setNavigationItem and
    // initSubviews look up by name.
    KTProfileResources::load();
    KTCommonResources::load();
    const auto texts = KTAvatarPicker::Texts::albumAccess(kAlbumDialogTag, kCameraDialogTag);
    KTAvatarPicker::Handlers handlers;
    // The photo is encoded and dropped: the screen keeps nothing.
    handlers.picked = [](const QImage& photo) { Q_UNUSED(KTAvatarPicker::uploadData(photo)); };
    // A notice needs the screen's view to be loaded, because m_backGroundView is null until
    // initSubviews has run.
    handlers.notice = [this](const QString& text) {
        KTScreenFeedback::showNotice(m_backGroundView, m_backGroundView->bounds(), text, 2);
    };
    m_picker = new KTAvatarPicker(this, texts, handlers);
}

void KTAlterCoverController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setTitle(QStringLiteral("更换个人主页封面"));
    setNavigationItem();
    initSubviews();
}

void KTAlterCoverController::setNavigationItem()
{
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTAlterCoverController::onClickLeftButtonItem));
}

// Does nothing when the screen is not inside a navigation controller.
void KTAlterCoverController::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

double KTAlterCoverController::calculateWidthWithString(const QString& text, const QFont& font)
{
    // The limit W() - 20 is the row width that sourceButton subtracts this result from and that
    // initSubviews gives the rows, so the three must change together.
    return kit::TextMetrics::singleLineWidth(text, font, W() - 20);
}

// Makes one full-width row with its title at the left; the caller adds the tap target and the
// superview. On a 320 wide screen the row is 300 wide, so a title 130 wide gets a right inset of
// 170.
kit::Button* KTAlterCoverController::sourceButton(const QRectF& frame, const QString& title)
{
    auto* button = new kit::Button(frame);
    button->setTitle(title, kit::ControlStateNormal);
    button->setTitleColor(kit::Color::black(), kit::ControlStateNormal);
    button->titleLabel()->setFont(KTStyle::fieldFont());
    // Flush left: the right inset takes what the title leaves of the row.
    button->setTitleEdgeInsets({0, 0, 0, W() - 20 - calculateWidthWithString(title, KTStyle::fieldFont())});
    return button;
}

void KTAlterCoverController::initSubviews()
{
    const double w = W();
    const double s = KTStyle::s();
    // The background must exist before the rows, which are all added to it.
    m_backGroundView = new kit::View(view()->bounds());
    m_backGroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    view()->addSubview(m_backGroundView);

    m_localPhotoButton = sourceButton(QRectF(10, 0, w - 20, 40 * s), QStringLiteral("从手机相册选一张"));
    m_localPhotoButton->addTarget(this, &KTAlterCoverController::onclickLocalPhoto,
                                  kit::ControlEventTouchUpInside);
    m_backGroundView->addSubview(m_localPhotoButton);
    // The divider covers the last unit of the row's height and is added after the button so that
    // it lies on top. It starts at 10, in line with the titles, and runs to the right edge of the
    // screen.
    m_backGroundView->addSubview(line(QRectF(10, m_localPhotoButton->frame().bottom() - 1, w - 10, 1)));

    m_cameraButton = sourceButton(QRectF(10, m_localPhotoButton->frame().bottom(), w - 20, 40 * s),
                                  QStringLiteral("拍一张"));
    m_cameraButton->setTag(kCameraButtonTag);
    m_cameraButton->addTarget(this, &KTAlterCoverController::onclickCamera, kit::ControlEventTouchUpInside);
    m_backGroundView->addSubview(m_cameraButton);
    // This divider spans the full width, closing the group of two rows.
    m_backGroundView->addSubview(line(QRectF(0, m_cameraButton->frame().bottom() - 1, w, 1)));

    // The caption takes its left edge and height from the camera row, so a change to that row
    // moves it too.
    m_commendLabel = new kit::Label(QRectF(m_cameraButton->frame().x(), m_cameraButton->frame().bottom(),
                                           w - 20, m_cameraButton->frame().height()));
    m_commendLabel->setText(QStringLiteral("推荐"));
    m_commendLabel->setFont(KTStyle::titleFont());
    m_backGroundView->addSubview(m_commendLabel);

    // The picture is half the row width by a third of it: 150 by 100 on a 320 wide screen.
    const double bw = (w - 20) / 2;
    const double bh = (w - 20) / 3;
    m_commendPicterButton =
        new kit::Button(QRectF(m_commendLabel->frame().x(), m_commendLabel->frame().bottom(), bw, bh));
    m_commendPicterButton->setBackgroundColor(KTStyle::coverGround());
    // Only the exact text "1" selects the man's picture; any other value, an empty one included,
    // gets the woman's.
    const bool man = KTAccessNetInfo::shareKTAccessNetInfo().sex() == QLatin1String("1");
    m_commendPicterButton->setBackgroundImage(
        kit::Image::named(man ? QStringLiteral("CommendView_man") : QStringLiteral("CommendView_woman")),
        kit::ControlStateNormal);
    m_commendPicterButton->setImage(kit::Image::named(QStringLiteral("photo_def_photoPickerVc@2x.png")),
                                    kit::ControlStateNormal);
    m_commendPicterButton->setImage(kit::Image::named(QStringLiteral("photo_sel_photoPickerVc@2x.png")),
                                    kit::ControlStateSelected);
    // The insets leave a 27 by 27 square in the top right corner for the tick. For a 150 by 100
    // picture that is 123 from the left and 73 from the bottom.
    m_commendPicterButton->setImageEdgeInsets({0, bw - 27, bh - 27, 0});
    m_commendPicterButton->addTarget(this, &KTAlterCoverController::onclickCommendPciter,
                                     kit::ControlEventTouchUpInside);
    m_backGroundView->addSubview(m_commendPicterButton);
}

void KTAlterCoverController::onclickLocalPhoto()
{
    m_picker->pickFromAlbum(this);
}

void KTAlterCoverController::onclickCamera()
{
    m_picker->pickFromCamera();
}

void KTAlterCoverController::onclickCommendPciter(kit::Button* sender)
{
    // Flipping the selected state is enough to swap the tick, since initSubviews set one image for
    // the normal state and one for the selected state.
    sender->setSelected(!sender->isSelected());
    KT_LOG(QStringLiteral("recommended cover selected: %1").arg(sender->isSelected()));
}
