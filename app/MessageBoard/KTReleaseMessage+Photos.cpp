// The composer's photos: the nine slots, the source sheet, the camera and album answers
// and the preview.
#include "Common/KTDisplayAlert.h"
#include "Common/UIImage+SZKestrum.h"
#include "Common/UIView+SZKestrum.h"
#include "MessageBoard/KTBrowsePhotos.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"

// Returns the button of a slot, counted from 1, and makes it on first use. Placing a slot asks for
// its neighbours, so a call for slot 9 also creates slots 5 and 1. The array holds weak pointers:
// a button that was destroyed is made again on the next call.
kit::Button* KTReleaseMessage::imageButton(int slot)
{
    Q_ASSERT(slot >= 1 && slot <= kMaxPhotos);
    QPointer<kit::Button>& button = m_imageButtons[size_t(slot - 1)];
    if (button)
        return button;
    // Four to a row: each slot stands 8s right of the one before it, or 8s below the slot
    // above it.
    const double s = kit::Screen::s();
    const int column = (slot - 1) % 4;
    const int row = (slot - 1) / 4;
    // With s at 1, slot 1 spans 8 to 78, slot 2 starts at 86 and slot 4 ends at 312, which leaves
    // 8 free on a 320 wide screen.
    const double x = column == 0 ? 8 * s : SZKestrum::right(imageButton(slot - 1)) + 8 * s;
    const double y = row == 0 ? 8 * s : SZKestrum::bottom(imageButton(slot - 4)) + 8 * s;
    button = new kit::Button(QRectF(x, y, 70 * s, 70 * s));
    button->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
    button->imageView()->setClipsToBounds(true);
    button->setBackgroundImage(kit::Image::named(QStringLiteral("PublishImageBg")));
    button->addTarget(this, &KTReleaseMessage::shareImageButton, kit::ControlEventTouchUpInside);
    // shareImageButton works the slot out of this tag, so both must use the same base.
    button->setTag(kImageButtonTagBase + slot);
    button->setHidden(slot != 1);
    button->setObjectName(QStringLiteral("imageButton%1").arg(slot));
    return button;
}

void KTReleaseMessage::settingButtonImage()
{
    for (int slot = 1; slot <= kMaxPhotos; ++slot)
        imageButton(slot)->setBackgroundImage(kit::Image::named(QStringLiteral("PublishImageBg")));
    const qsizetype n = m_photos->size();
    if (n > kMaxPhotos)
        return;
    // With 3 photos, slots 1 to 3 show them, slot 4 is the empty add slot and 5 to 9 are hidden.
    // With 9 there is no add slot left. Slot 1 is skipped when hiding because it holds either a
    // photo or the add slot.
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

// To be called after each change to m_photos: the slots are redrawn, then the text block moves,
// since its place depends on how many rows the slots fill.
void KTReleaseMessage::photosChanged()
{
    settingButtonImage();
    updateWantSayBgFrame();
}

void KTReleaseMessage::shareImageButton(kit::Button* sender)
{
    keyboardHide();
    const qint64 n = m_photos->size();
    const qint64 k = qint64(sender->tag()) - kImageButtonTagBase;
    // A slot beyond the last photo is the add slot: with 2 photos, slot 3 opens the source sheet,
    // while slot 2 opens the preview at index 1.
    if (n < k) {
        KTActionSheetWithOthersButtonTitles({QStringLiteral("拍照"), QStringLiteral("从相册选择")}, this);
        return;
    }
    auto* preview = new KTBrowsePhotos;
    preview->setPhotoImages(m_photos);
    preview->setPhotoIndex(sender->tag() - kImageButtonTagBase - 1);
    QPointer<KTReleaseMessage> self(this);
    // The preview hands back its whole list, which replaces the composer's. The weak pointer
    // covers a composer that is gone by then.
    preview->setReturnReleasePhotoArrBlock([self](const QList<kit::Image>& photos) {
        if (!self)
            return;
        self->setSelectPhotoArray(photos);
        self->photosChanged();
    });
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(preview, true);
    else
        delete preview;
}

void KTReleaseMessage::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    // Index 2 is the camera and 1 the album, although the camera's title is passed first; any
    // other index does nothing.
    if (buttonIndex == 2) {
        if (!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera)) {
            KTAlertWithMessage(QStringLiteral("打开像机失败了!"), this);
            return;
        }
        auto* picker = new kit::ImagePicker;
        picker->setSourceType(kit::ImagePicker::SourceTypeCamera);
        picker->setDelegate(this);
        presentViewController(picker, true, [] {});
    } else if (buttonIndex == 1) {
        // The album may give only what still fits: with 7 photos chosen, room is 2.
        const int room = kMaxPhotos - int(m_photos->size());
        if (room <= 0)
            return;
        presentViewController(new kit::AlbumPicker(room, this), true);
    }
}

void KTReleaseMessage::imagePickerController(kit::ImagePicker*, const QVariantMap& info)
{
    const QImage original = info.value(kit::UIImagePickerControllerOriginalImage).value<QImage>();
    // A missing picture or a full list adds nothing, yet the camera is still dismissed below. The
    // slots are redrawn only once the dismissal has finished.
    if (!original.isNull() && m_photos->size() < kMaxPhotos)
        m_photos->append(SZKestrum::imageAdjustOrientation(kit::Image(original)));
    QPointer<KTReleaseMessage> self(this);
    dismissViewControllerAnimated(true, [self] {
        if (self)
            self->photosChanged();
    });
}

void KTReleaseMessage::imagePickerControllerDidCancel(kit::ImagePicker*)
{
    dismissViewControllerAnimated(true);
}

void KTReleaseMessage::albumPickerDidFinishPicking(kit::AlbumPicker*, const QList<kit::Image>& photos,
                                                   const QStringList&)
{
    // Whatever the picker delivers, the post holds nine photos at most.
    for (const kit::Image& photo : photos) {
        // With 8 photos held and 3 delivered, the first is kept and the other two are dropped.
        if (m_photos->size() >= kMaxPhotos)
            break;
        m_photos->append(photo);
    }
    photosChanged();
}
