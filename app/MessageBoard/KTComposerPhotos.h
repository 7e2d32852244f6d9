#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTPhotoSlots.h"
#include "kit/ui/AlbumPicker.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImagePicker.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <memory>

class KTComposerHost;
namespace kit {
class Button;
}

// The composer's photos: up to nine in slots four to a row, the add slot after the last,
// the source sheet, the camera and album answers and the preview. The list is shared with
// the preview, which deletes in place. Owned by the composer screen (its QObject parent),
// which adds the slot buttons to its view and hears every change through the host.
class KTComposerPhotos : public QObject,
                         public KTActionSheetDelegate,
                         public KTAlertViewDelegate,
                         public kit::AlbumPickerDelegate,
                         public kit::ImagePickerControllerDelegate,
                         private KTPhotoSlots::Host {
    Q_OBJECT
public:
    static constexpr int kMaxPhotos = 9;

    KTComposerPhotos(KTComposerHost& host, QObject* parent);

    // The chosen photos in slot order; the preview works on this very list.
    QList<kit::Image>& selectPhotoArray() { return *m_photos; }
    void setSelectPhotoArray(const QList<kit::Image>& photos) { *m_photos = photos; }

    kit::Button* imageButton(int slot);  // 1…9
    // The first slot of the last row in use: the text block stands under it.
    kit::Button* lastRowButton();
    void settingButtonImage();
    void shareImageButton(kit::Button* sender);

    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;
    void imagePickerController(kit::ImagePicker* picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(kit::ImagePicker* picker) override;
    void albumPickerDidFinishPicking(kit::AlbumPicker* picker, const QList<kit::Image>& photos,
                                     const QStringList& assets) override;

private:
    KTPhotoSlots slotRules()
    {
        return KTPhotoSlots(*this, {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
    }
    void photosChanged();
    int photoSlotCount() const override { return kMaxPhotos; }
    KTPhotoSlots::Entry photoSlotEntry(int slot) const override;
    void takePhoto() override;
    void choosePhotos(int room) override;
    void openPhoto(int slot) override;

    KTComposerHost& m_host;
    std::shared_ptr<QList<kit::Image>> m_photos = std::make_shared<QList<kit::Image>>();
    std::array<QPointer<kit::Button>, kMaxPhotos> m_imageButtons;
};
