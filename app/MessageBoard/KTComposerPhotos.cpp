/*
 * Keeps the chosen photos in one list and draws them into nine slot buttons that are made on first
 * use. A tap turns the button's tag into a slot number for the slot rules, which come back here
 * through the private host methods to open the preview, the camera or the album. What those bring
 * back changes the list first and then passes through photosChanged(), so the slots are redrawn
 * before the host lays out what stands under them. Slots count from 1 for the buttons, but from 0
 * for the list and the slot rules.
 */
#include "MessageBoard/KTComposerPhotos.h"

#include "Common/KTDisplayAlert.h"
#include "Common/UIImage+SZKestrum.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTBrowsePhotos.h"
#include "MessageBoard/KTComposerHost.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

namespace {

// Tags run from 4001 to 4009, and shareImageButton() subtracts this base to get the slot back.
constexpr int kImageButtonTagBase = 4000;

}  // namespace

KTComposerPhotos::KTComposerPhotos(KTComposerHost& host, QObject* parent) : QObject(parent), m_host(host) {}

// Makes the slot's button on first use and returns the same one afterwards. Its place comes from
// its neighbours, which are made on the way: asking for slot 9 first also makes slots 5 and 1.
kit::Button* KTComposerPhotos::imageButton(int slot)
{
    Q_ASSERT(slot >= 1 && slot <= kMaxPhotos);
    // A reference into the fixed array stays good while the calls below fill other elements.
    QPointer<kit::Button>& button = m_imageButtons[size_t(slot - 1)];
    if (button)
        return button;
    // Four to a row: each slot stands 8s right of the one before it, or 8s below the slot
    // above it.
    const double s = kit::Screen::s();
    // Slot 6 gives column 1 and row 1, so it stands right of slot 5 and below slot 2, at x = y =
    // 86s.
    const int column = (slot - 1) % 4;
    const int row = (slot - 1) / 4;
    const double x = column == 0 ? 8 * s : SZKestrum::right(imageButton(slot - 1)) + 8 * s;
    const double y = row == 0 ? 8 * s : SZKestrum::bottom(imageButton(slot - 4)) + 8 * s;
    button = new kit::Button(QRectF(x, y, 70 * s, 70 * s));
    button->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
    button->imageView()->setClipsToBounds(true);
    button->setBackgroundImage(kit::Image::named(QStringLiteral("PublishImageBg")));
    button->addTarget(this, &KTComposerPhotos::shareImageButton, kit::ControlEventTouchUpInside);
    button->setTag(kImageButtonTagBase + slot);
    // With no photos yet, slot 1 is the add slot and shows alone; settingButtonImage() reveals the
    // others.
    button->setHidden(slot != 1);
    button->setObjectName(QStringLiteral("imageButton%1").arg(slot));
    return button;
}

kit::Button* KTComposerPhotos::lastRowButton()
{
    // The add slot counts as used: 3 photos still end in row one, while 4 put the add slot into
    // slot 5 and so open row two.
    const qsizetype n = m_photos->size();
    return imageButton(n <= 3 ? 1 : n <= 7 ? 5 : 9);
}

void KTComposerPhotos::settingButtonImage()
{
    for (int slot = 1; slot <= kMaxPhotos; ++slot)
        imageButton(slot)->setBackgroundImage(kit::Image::named(QStringLiteral("PublishImageBg")));
    const qsizetype n = m_photos->size();
    if (n > kMaxPhotos)
        return;
    // With 2 photos, slots 1 and 2 show them, slot 3 is the add slot and 4 to 9 are hidden. With 9
    // there is no add slot. Slot 1 is left out of the hiding because it holds either a photo or
    // the add sign.
    for (int slot = 1; slot <= kMaxPhotos; ++slot) {
        kit::Button* button = imageButton(slot);
        if (slot <= n)
            button->setImage(m_photos->at(slot - 1));
        else if (slot == n + 1)
            button->setImage(kit::Image());  // the add slot shows its background alone
        if (slot > 1)
            button->setHidden(slot > n + 1);
    }
}

void KTComposerPhotos::photosChanged()
{
    settingButtonImage();
    m_host.composerContentChanged();
}

void KTComposerPhotos::shareImageButton(kit::Button* sender)
{
    m_host.composerWillChoose();
    // The slot rules count from 0, so tag 4003 becomes slot 2, which is also the photo's index in
    // the list.
    slotRules().tap(sender->tag() - kImageButtonTagBase - 1, this);
}

KTPhotoSlots::Entry KTComposerPhotos::photoSlotEntry(int slot) const
{
    if (slot < 0 || slot >= kMaxPhotos)
        return KTPhotoSlots::Entry::Other;
    // With 2 photos, slots 0 and 1 are photos and 2 to 8 are empty.
    return slot < m_photos->size() ? KTPhotoSlots::Entry::Photo : KTPhotoSlots::Entry::Empty;
}

void KTComposerPhotos::openPhoto(int slot)
{
    auto* preview = new KTBrowsePhotos;
    preview->setPhotoImages(m_photos);
    preview->setPhotoIndex(slot);
    // The preview can call back after the composer has closed, so the block holds a guarded
    // pointer instead of `this`.
    QPointer<KTComposerPhotos> self(this);
    preview->setReturnReleasePhotoArrBlock([self](const QList<kit::Image>& photos) {
        if (!self)
            return;
        // This assigns into the shared list and keeps the pointer, so the preview and the composer
        // go on using the same list.
        self->setSelectPhotoArray(photos);
        self->photosChanged();
    });
    // Without a navigation controller nobody takes the preview over, so it is deleted here.
    if (kit::NavigationController* nav = m_host.composerScreen()->navigationController())
        nav->pushViewController(preview, true);
    else
        delete preview;
}

void KTComposerPhotos::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    // The sheet offers the sources only, whichever slot showed it.
    slotRules().answer(int(m_photos->size()), buttonIndex);
}

void KTComposerPhotos::takePhoto()
{
    if (!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera)) {
        KTAlertWithMessage(QStringLiteral("打开像机失败了!"), this);
        return;
    }
    auto* picker = new kit::ImagePicker;
    picker->setSourceType(kit::ImagePicker::SourceTypeCamera);
    picker->setDelegate(this);
    m_host.composerScreen()->presentViewController(picker, true, [] {});
}

void KTComposerPhotos::choosePhotos(int room)
{
    m_host.composerScreen()->presentViewController(new kit::AlbumPicker(room, this), true);
}

void KTComposerPhotos::KTAlertView_withButtonIndex(KTAlertView* alertView, int)
{
    alertView->removeFromSuperview();
}

void KTComposerPhotos::imagePickerController(kit::ImagePicker*, const QVariantMap& info)
{
    const QImage original = info.value(kit::UIImagePickerControllerOriginalImage).value<QImage>();
    // A null image or a full list adds nothing, but the picker is still dismissed below.
    if (!original.isNull() && m_photos->size() < kMaxPhotos)
        m_photos->append(SZKestrum::imageAdjustOrientation(kit::Image(original)));
    // The slots are redrawn when the dismissal has finished, and this object may be gone by then.
    QPointer<KTComposerPhotos> self(this);
    m_host.composerScreen()->dismissViewControllerAnimated(true, [self] {
        if (self)
            self->photosChanged();
    });
}

void KTComposerPhotos::imagePickerControllerDidCancel(kit::ImagePicker*)
{
    m_host.composerScreen()->dismissViewControllerAnimated(true);
}

void KTComposerPhotos::albumPickerDidFinishPicking(kit::AlbumPicker*, const QList<kit::Image>& photos,
                                                   const QStringList&)
{
    // Whatever the picker delivers, the post holds nine photos at most.
    for (const kit::Image& photo : photos) {
        if (m_photos->size() >= kMaxPhotos)
            break;
        m_photos->append(photo);
    }
    // Called once after the loop, so a batch of photos costs one redraw and one layout.
    photosChanged();
}
