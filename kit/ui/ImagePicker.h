#pragma once

#include "kit/ui/ImageCropController.h"
#include "kit/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QVariantMap>
#include <functional>

// The system image picker: a photo from the album (the photo library page, whose album is
// a file chosen on the desktop) or from the camera, which this machine does not have
// unless a provider says so.
// With allowsEditing a picked photo first goes through the crop step: the user frames a
// square of it, and the picker returns the photo with that square as the edited image;
// cancelling the step goes back to choosing.
// Authorisation of camera and photo library is injectable and authorised by default.
namespace kit {

class ImagePicker;
class PhotoLibraryPage;

inline const QString UIImagePickerControllerMediaType = QStringLiteral("UIImagePickerControllerMediaType");
inline const QString UIImagePickerControllerOriginalImage =
    QStringLiteral("UIImagePickerControllerOriginalImage");
inline const QString UIImagePickerControllerEditedImage =
    QStringLiteral("UIImagePickerControllerEditedImage");
inline const QString kUTTypeImage = QStringLiteral("public.image");

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // info: media type, original image (QImage), edited image when editing is on.
    virtual void imagePickerController(ImagePicker* picker, const QVariantMap& info) = 0;
    virtual void imagePickerControllerDidCancel(ImagePicker* picker) = 0;
};

class ImagePicker : public ViewController {
    Q_OBJECT
public:
    enum SourceType { SourceTypePhotoLibrary = 0, SourceTypeCamera = 1, SourceTypeSavedPhotosAlbum = 2 };
    enum AuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    explicit ImagePicker(QObject* parent = nullptr);
    QString className() const override { return QStringLiteral("UIImagePickerController"); }

    static bool isSourceTypeAvailable(SourceType type);
    // Says whether a camera exists; none by default.
    static void setCameraAvailabilityProvider(std::function<bool()> provider);
    static AuthorizationStatus cameraAuthorizationStatus();
    static AuthorizationStatus photoLibraryAuthorizationStatus();
    // Tests and the debug control inject the answers; nullptr restores "authorised".
    static void setCameraAuthorizationProvider(std::function<AuthorizationStatus()> provider);
    static void setPhotoLibraryAuthorizationProvider(std::function<AuthorizationStatus()> provider);

    SourceType sourceType() const { return m_source; }
    // Refused (logged) for a source that is not available.
    void setSourceType(SourceType type);
    bool allowsEditing() const { return m_editing; }
    void setAllowsEditing(bool editing) { m_editing = editing; }
    QStringList mediaTypes() const { return m_mediaTypes; }
    void setMediaTypes(const QStringList& types) { m_mediaTypes = types; }

    ImagePickerControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ImagePickerControllerDelegate* delegate) { m_delegate = delegate; }

    // The user picked this file: the delegate gets the image (nothing happens when the
    // file is not an image). Answers whether it was one.
    bool pickFile(const QString& path);
    // The user picked this image (with editing on, the crop step opens).
    void pickImage(const QImage& image);
    // The crop step on screen, or null.
    ImageCropController* cropController() const { return m_crop; }
    // The user cancelled.
    void cancel();

    void loadView() override;

private:
    void openFileDialog();
    // The photo library page, or the camera's dark page.
    void showSource();
    void deliver(const QImage& image, const QImage& edited);
    void closeCrop();

    SourceType m_source = SourceTypePhotoLibrary;
    bool m_editing = false;
    QStringList m_mediaTypes{kUTTypeImage};
    WeakDelegate<ImagePickerControllerDelegate> m_delegate;
    QPointer<ImageCropController> m_crop;
    QPointer<PhotoLibraryPage> m_library;
    QPointer<View> m_camera;
};

}  // namespace kit
