/*
 * Runs the choice of a photo from the sheet to the handlers. A sheet button leads to
 * pickFromAlbum() or pickFromCamera(), which a screen without a sheet can call directly; both get
 * a configured picker from makePicker() and present it. If the system refuses access, a dialog is
 * raised as well, and its confirm button leads to the settings. The picker reports back to this
 * object, which dismisses it, passes on a picked image and then tells the screen that the picker
 * has closed.
 */
#include "Common/KTAvatarPicker.h"

#include "Common/KTDisplayAlert.h"
#include "Common/KTUtility.h"
#include "Common/UIImage+SZKestrum.h"
#include "kit/media/StillCamera.h"
#include "kit/ui/Application.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

// Leaves the sheet's two button titles and cameraRefused empty, so a picker made with these texts
// is driven through pickFromAlbum() and pickFromCamera(), not showSheet().
KTAvatarPicker::Texts KTAvatarPicker::Texts::albumAccess(int albumDialogTag, int cameraDialogTag)
{
    Texts texts;
    texts.albumRefused = QStringLiteral("请开启访问相册的权限。");
    texts.noCamera = QStringLiteral("打开相机失败!");
    texts.dismiss = QStringLiteral("我知道了");
    texts.openSettings = QStringLiteral("前往");
    texts.accessDialogTag = albumDialogTag;
    texts.cameraDialogTag = cameraDialogTag;
    texts.cameraChecksAlbumAccess = true;
    return texts;
}

KTAvatarPicker::KTAvatarPicker(kit::ViewController* screen, Texts texts, Handlers handlers)
    : QObject(screen), m_screen(screen), m_texts(std::move(texts)), m_handlers(std::move(handlers))
{
}

void KTAvatarPicker::showSheet()
{
    KTActionSheetWithOthersButtonTitlesAndTag({m_texts.camera, m_texts.album}, this, m_texts.sheetTag);
}

void KTAvatarPicker::KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex)
{
    // Indexes count upwards from the bottom of the sheet: 1 is the album, listed last and just
    // above cancel, and 2 is the camera, listed first.
    if (buttonIndex == 1) {
        call(m_handlers.pickerOpens);
        pickFromAlbum(m_screen ? m_screen->navigationController() : nullptr);
    } else if (buttonIndex == 2) {
        // Told once the camera picker is up.
        pickFromCamera();
        call(m_handlers.pickerOpens);
    }
}

kit::ImagePicker* KTAvatarPicker::makePicker(kit::ImagePicker::SourceType source)
{
    auto* picker = new kit::ImagePicker;
    picker->setSourceType(source);
    picker->setDelegate(this);
    // imagePickerController() hands on only the edited image, so the crop step has to stay
    // enabled.
    picker->setAllowsEditing(true);
    return picker;
}

void KTAvatarPicker::askForAccess(const QString& message, int tag)
{
    // The settings button is offered from system version 8 on; below that the alert has the
    // dismiss button alone and carries no tag.
    if (KTUtility::getSystemVersion() >= 8)
        KTAlertWithMessageTwoButtonDelegateTag(message, m_texts.dismiss, m_texts.openSettings, this, tag);
    else
        KTAlertWithMessageCancelButton(message, m_texts.dismiss, this);
}

void KTAvatarPicker::pickFromAlbum(kit::ViewController* presenter)
{
    // The sheet passes the screen's navigation controller, which may be null, so the screen itself
    // is the fallback. If the screen is gone too, nothing is shown.
    if (!presenter)
        presenter = m_screen;
    if (!presenter)
        return;
    kit::ImagePicker* picker = makePicker(kit::ImagePicker::SourceTypePhotoLibrary);
    // White bar items from here on, the album picker's bar included.
    kit::NavigationBar::appearance().tintColor = kit::Color::whiteColor();
    kit::NavigationBar::appearanceDidChange();
    presenter->presentViewController(picker, true);
    // The picker is already presented at this point, so a refusal adds the dialog and does not
    // stop the picker. Any status other than these two raises no dialog.
    const auto status = kit::ImagePicker::photoLibraryAuthorizationStatus();
    if (status == kit::ImagePicker::Restricted || status == kit::ImagePicker::Denied)
        askForAccess(m_texts.albumRefused, m_texts.accessDialogTag);
}

void KTAvatarPicker::pickFromCamera()
{
    if (!m_screen)
        return;
    if (!kit::ImagePicker::isSourceTypeAvailable(kit::ImagePicker::SourceTypeCamera)) {
        if (m_handlers.notice)
            m_handlers.notice(m_texts.noCamera);
        return;
    }
    auto* picker = makePicker(kit::ImagePicker::SourceTypeCamera);
    picker->setMediaTypes({kit::kUTTypeImage});
    m_screen->presentViewController(picker, true);
    kit::StillCamera::captureFor(picker);
    // A camera tag of 0 means the shared one: with cameraDialogTag 0 and accessDialogTag 7 the
    // dialog gets 7, with 9 and 7 it gets 9.
    const int tag = m_texts.cameraDialogTag ? m_texts.cameraDialogTag : m_texts.accessDialogTag;
    if (m_texts.cameraChecksAlbumAccess) {
        const auto status = kit::ImagePicker::photoLibraryAuthorizationStatus();
        if (status == kit::ImagePicker::Restricted || status == kit::ImagePicker::Denied)
            askForAccess(m_texts.albumRefused, tag);
        // Returning here keeps the camera check below from raising a second dialog.
        return;
    }
    const auto status = kit::ImagePicker::cameraAuthorizationStatus();
    if (status == kit::ImagePicker::Restricted || status == kit::ImagePicker::Denied)
        askForAccess(m_texts.cameraRefused, tag);
}

void KTAvatarPicker::KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex)
{
    alertView->removeFromSuperview();
    // Index 1 is the confirm button. The tag is not looked at, so the album's and the camera's
    // dialogs are answered alike.
    if (buttonIndex == 1 && kit::Application::canOpenSettings())
        kit::Application::openSettings();
}

void KTAvatarPicker::imagePickerController(kit::ImagePicker* picker, const QVariantMap& info)
{
    picker->dismissViewControllerAnimated(true);
    // Media other than an image is dropped without a notice, yet pickerCloses still follows, so
    // the screen can undo what it did in pickerOpens.
    if (info.value(kit::UIImagePickerControllerMediaType).toString() == kit::kUTTypeImage &&
        m_handlers.picked)
        m_handlers.picked(info.value(kit::UIImagePickerControllerEditedImage).value<QImage>());
    call(m_handlers.pickerCloses);
}

void KTAvatarPicker::imagePickerControllerDidCancel(kit::ImagePicker* picker)
{
    picker->dismissViewControllerAnimated(true);
    call(m_handlers.pickerCloses);
}

QByteArray KTAvatarPicker::uploadData(const QImage& photo)
{
    const kit::Image scaled = SZKestrum::imageCompressOriginalImage(
        kit::Image(photo), kit::Screen::mainScreen().currentModeWidth());
    return scaled.jpegData(0.5);
}
