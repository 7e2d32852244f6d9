/*
 * Lets the user pick a photo through one of two pages, library or camera, and hands the result to
 * the delegate. Both pages lead to the same file dialog; its file goes through pickFile to
 * pickImage, which either delivers at once or, with editing on, opens a crop step whose choice is
 * delivered instead. Camera availability and both authorizations come from providers held in
 * function statics, so they apply to every picker in the process.
 */
#include "kit/ui/ImagePicker.h"

#include "kit/core/Log.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageCropController.h"
#include "kit/ui/PhotoLibraryPage.h"
#include "kit/ui/Window.h"

#include <QImageReader>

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
    // The camera counts as absent until a provider says otherwise, while the authorization queries
    // below answer Authorized when they have no provider.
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
    // A refused type leaves the current source and its page as they were.
    if (!isSourceTypeAvailable(type)) {
        KT_LOG(QStringLiteral("Image picker source %1 is not available").arg(int(type)));
        return;
    }
    m_source = type;
    showSource();
}

// True means the file held a readable image, not that the delegate has it: with editing on, the
// user may still cancel the crop step.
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
    // A second pick replaces a crop step that is still open, so at most one is tracked in m_crop.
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
    // The handler keeps its own copy of the original, so the delegate gets it whole beside the
    // cut-out. The guarded pointer covers a picker destroyed before the user chooses.
    crop->setChooseHandler([self, image](const QImage& edited) {
        if (!self)
            return;
        // This runs inside a handler that the crop controller owns, so the controller must outlive
        // the call; closeCrop relies on its removal being deferred. Closing first also means the
        // delegate is called with no crop step open.
        self->closeCrop();
        self->deliver(image, edited);
    });
    // Cancelling the crop returns to the page beneath and tells the delegate nothing; only the
    // picker's own cancel does that.
    crop->setCancelHandler([self] {
        if (self)
            self->closeCrop();
    });
}

void ImagePicker::deliver(const QImage& image, const QImage& edited)
{
    QVariantMap info{{UIImagePickerControllerMediaType, kUTTypeImage},
                     {UIImagePickerControllerOriginalImage, image}};
    // The edited key is left out when editing is off, so a delegate can tell by its presence
    // whether there was a crop step.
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
    // Cleared at once, so a repeated call returns early and the next pick starts afresh.
    m_crop = nullptr;
}

void ImagePicker::cancel()
{
    if (auto* d = delegate())
        d->imagePickerControllerDidCancel(this);
}

void ImagePicker::openFileDialog()
{
    QPointer<ImagePicker> self(this);
    PhotoLibraryPage::openFileDialog(view(), false, [self](const QStringList& files) {
        // An empty list changes nothing and the page stays up. Only the first file is used, and
        // the picker may be gone by the time the answer comes.
        if (self && !files.isEmpty())
            self->pickFile(files.first());
    });
}

void ImagePicker::loadView()
{
    auto* root = new View(Window::defaultFrame());
    setView(root);
    const double w = root->bounds().width();
    const double h = root->bounds().height();
    QPointer<ImagePicker> self(this);
    // Shared by both pages, so a choice or a cancel takes the same path whichever one is showing.
    const auto choose = [self] {
        if (self)
            self->openFileDialog();
    };
    const auto cancel = [self] {
        if (self)
            self->cancel();
    };
    m_library = new PhotoLibraryPage(root->bounds(), choose, cancel, root);
    m_library->albumRow()->setObjectName(QStringLiteral("choosePhoto"));

    // The camera's page is dark, as its viewfinder; without a shot the desktop picks a file.
    m_camera = new View(root->bounds(), root);
    m_camera->setBackgroundColor(Qt::black);
    auto* cameraChoose = new Button(QRectF(w / 2 - 80, h / 2 - 22, 160, 44), m_camera);
    cameraChoose->setObjectName(QStringLiteral("cameraChoose"));
    cameraChoose->setTitle(QStringLiteral("选择照片"));
    cameraChoose->setTitleColor(Qt::white);
    cameraChoose->addAction(this, [choose](Control*) { choose(); }, ControlEventTouchUpInside);
    auto* cameraCancel = new Button(QRectF(10, h - 54, 80, 44), m_camera);
    cameraCancel->setObjectName(QStringLiteral("cameraCancel"));
    cameraCancel->setTitle(QStringLiteral("取消"));
    cameraCancel->setTitleColor(Qt::white);
    cameraCancel->addAction(this, [cancel](Control*) { cancel(); }, ControlEventTouchUpInside);
    // Both pages cover the whole root, so one has to be hidden. This also applies a source type
    // set before the view was loaded.
    showSource();
}

void ImagePicker::showSource()
{
    // setSourceType may come before loadView, when there are no pages to switch; m_source keeps
    // the choice until then.
    if (!m_library || !m_camera)
        return;
    const bool camera = m_source == SourceTypeCamera;
    m_library->setHidden(camera);
    m_camera->setHidden(!camera);
    view()->setBackgroundColor(camera ? QColor(Qt::black) : QColor(Qt::white));
}

}  // namespace kit
