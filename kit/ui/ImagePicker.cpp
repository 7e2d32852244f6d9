#include "kit/ui/ImagePicker.h"

#include "kit/core/Log.h"
#include "kit/ui/ImageCropController.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <QFileDialog>
#include <QImageReader>
#include <QPushButton>

namespace kit {

namespace {
std::function<bool()>& cameraProvider()
{
    static std::function<bool()> provider;
    return provider;
}

std::function<ImagePicker::AuthorizationStatus()>& cameraAuthorization()
{
    static std::function<ImagePicker::AuthorizationStatus()> provider;
    return provider;
}

std::function<ImagePicker::AuthorizationStatus()>& libraryAuthorization()
{
    static std::function<ImagePicker::AuthorizationStatus()> provider;
    return provider;
}
}  // namespace

ImagePicker::ImagePicker(QObject* parent) : ViewController(parent) {}

bool ImagePicker::isSourceTypeAvailable(SourceType type)
{
    if (type == SourceTypeCamera)
        return cameraProvider() ? cameraProvider()() : false;
    return true;
}

void ImagePicker::setCameraAvailabilityProvider(std::function<bool()> provider)
{
    cameraProvider() = std::move(provider);
}

ImagePicker::AuthorizationStatus ImagePicker::cameraAuthorizationStatus()
{
    return cameraAuthorization() ? cameraAuthorization()() : Authorized;
}

ImagePicker::AuthorizationStatus ImagePicker::photoLibraryAuthorizationStatus()
{
    return libraryAuthorization() ? libraryAuthorization()() : Authorized;
}

void ImagePicker::setCameraAuthorizationProvider(std::function<AuthorizationStatus()> provider)
{
    cameraAuthorization() = std::move(provider);
}

void ImagePicker::setPhotoLibraryAuthorizationProvider(std::function<AuthorizationStatus()> provider)
{
    libraryAuthorization() = std::move(provider);
}

void ImagePicker::setSourceType(SourceType type)
{
    if (!isSourceTypeAvailable(type)) {
        KT_LOG(QStringLiteral("Image picker source %1 is not available").arg(int(type)));
        return;
    }
    m_source = type;
}

bool ImagePicker::pickFile(const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        KT_LOG(QStringLiteral("Not an image: %1").arg(reader.errorString()));
        return false;
    }
    pickImage(image);
    return true;
}

void ImagePicker::pickImage(const QImage& image)
{
    if (!m_editing) {
        deliver(image, QImage());
        return;
    }
    closeCrop();
    auto* crop = new ImageCropController(image);
    m_crop = crop;
    addChildViewController(crop);
    View* cropView = crop->view();
    view()->addSubview(cropView);
    cropView->setFrame(view()->bounds());
    cropView->show();
    cropView->raise();
    QPointer<ImagePicker> self(this);
    crop->setChooseHandler([self, image](const QImage& edited) {
        if (!self)
            return;
        self->closeCrop();
        self->deliver(image, edited);
    });
    crop->setCancelHandler([self] {
        if (self)
            self->closeCrop();
    });
}

void ImagePicker::deliver(const QImage& image, const QImage& edited)
{
    QVariantMap info{{UIImagePickerControllerMediaType, kUTTypeImage},
                     {UIImagePickerControllerOriginalImage, image}};
    if (m_editing)
        info.insert(UIImagePickerControllerEditedImage, edited);
    if (auto* d = delegate())
        d->imagePickerController(this, info);
}

void ImagePicker::closeCrop()
{
    if (!m_crop)
        return;
    // Taken off at once; the controller and its view go on the next turn, after the
    // button action that closed them has returned.
    if (m_crop->isViewLoaded())
        m_crop->view()->hide();
    m_crop->removeFromParentViewController();
    m_crop = nullptr;
}

void ImagePicker::cancel()
{
    if (auto* d = delegate())
        d->imagePickerControllerDidCancel(this);
}

void ImagePicker::openFileDialog()
{
    auto* dialog = new QFileDialog(view(), QStringLiteral("选择照片"), QString(),
                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QPointer<ImagePicker> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& file) {
        if (self)
            self->pickFile(file);
    });
    dialog->open();
}

void ImagePicker::loadView()
{
    auto* root = new View(Window::defaultFrame());
    root->setBackgroundColor(Qt::black);
    setView(root);
    const double w = root->bounds().width();
    const double h = root->bounds().height();
    auto* choose = new QPushButton(QStringLiteral("选择照片"), root);
    choose->setObjectName(QStringLiteral("choosePhoto"));
    choose->setGeometry(int(w / 2 - 80), int(h / 2 - 22), 160, 44);
    connect(choose, &QPushButton::clicked, this, &ImagePicker::openFileDialog);
    auto* cancelButton = new QPushButton(QStringLiteral("取消"), root);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setGeometry(int(w / 2 - 80), int(h - 70), 160, 44);
    connect(cancelButton, &QPushButton::clicked, this, &ImagePicker::cancel);
}

}  // namespace kit
