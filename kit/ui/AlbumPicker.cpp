/*
 * Lets the user pick up to m_maxCount pictures from a photo library page and hands them, with
 * their file names, to the delegate. Loading the view checks access and polls on a timer while it
 * is denied. The page's album opens a file dialog whose paths are decoded in pickFiles and passed
 * on to pickImages. Choosing and cancelling share m_done, so the delegate hears one outcome, after
 * which the picker closes.
 */
#include "kit/ui/AlbumPicker.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/PhotoLibraryPage.h"
#include "kit/ui/Window.h"

#include <QFileInfo>
#include <QImageReader>

namespace kit {

AlbumPicker::AlbumPicker(int maxCount, AlbumPickerDelegate* delegate, QObject* parent)
    : ViewController(parent), m_maxCount(qMax(0, maxCount)), m_delegate(delegate)
{
}

AlbumPicker::~AlbumPicker()
{
    if (m_accessTimer)
        m_accessTimer->invalidate();
}

QString AlbumPicker::accessNotice()
{
    // The two-argument arg() fills both places in one pass, so a percent sign in the device or app
    // name is not taken for a place marker.
    return QStringLiteral("请在%1的\"设置-隐私-照片\"选项中，\r允许%2访问你的手机相册。")
        .arg(DeviceInfo::model(), DeviceInfo::appDisplayName());
}

bool AlbumPicker::showsAccessNotice() const
{
    return m_notice && !m_notice->isHidden();
}

void AlbumPicker::loadView()
{
    QPointer<AlbumPicker> self(this);
    auto* root = new PhotoLibraryPage(
        Window::defaultFrame(),
        [self] {
            if (self)
                self->openFileDialog();
        },
        [self] {
            if (self)
                self->cancel();
        });
    setView(root);
    const double w = root->bounds().width();

    m_notice = new Label(QRectF(8, root->contentTop() + 56, w - 16, 80), root);
    m_notice->setText(accessNotice());
    m_notice->setNumberOfLines(0);
    m_notice->setTextAlignment(TextAlignment::Center);
    m_notice->setObjectName(QStringLiteral("accessNotice"));

    m_choose = root->albumRow();
    m_choose->setObjectName(QStringLiteral("choosePhotos"));

    // Both widgets must exist by now, since this call decides which of them shows. The timer is
    // started only if the notice is still up afterwards.
    checkAccess();
    if (showsAccessNotice()) {
        m_accessTimer = Timer::scheduled(
            kAccessCheckInterval, true,
            [self] {
                if (self)
                    self->checkAccess();
            },
            this);
    }
}

void AlbumPicker::checkAccess()
{
    const bool granted = ImagePicker::photoLibraryAuthorizationStatus() == ImagePicker::Authorized;
    if (m_notice)
        m_notice->setHidden(granted);
    if (m_choose)
        m_choose->setHidden(!granted);
    // Polling ends at the first grant, and nothing here starts it again.
    if (granted && m_accessTimer) {
        m_accessTimer->invalidate();
        m_accessTimer.reset();
    }
}

void AlbumPicker::pickFiles(const QStringList& paths)
{
    QList<QImage> images;
    QStringList assets;
    for (const QString& path : paths) {
        // The limit counts decoded pictures, not paths. With a limit of 3 and five paths whose
        // second is no picture, the first, third and fourth are taken and the fifth is not read.
        if (images.size() >= m_maxCount)
            break;
        QImageReader reader(path);
        reader.setAutoTransform(false);
        const QImage image = reader.read();
        if (image.isNull()) {
            KT_LOG(QStringLiteral("Not a picture: %1").arg(reader.errorString()));
            continue;
        }
        images.append(image);
        assets.append(QFileInfo(path).fileName());
    }
    pickImages(images, assets);
}

void AlbumPicker::pickImages(const QList<QImage>& images, const QStringList& assets)
{
    if (m_done)
        return;
    // Set before the delegate is told, so a cancel() or second pick made from inside its callback
    // does nothing.
    m_done = true;
    // The library's photos as they are stored: no orientation fix here.
    QList<Image> photos;
    QStringList names;
    for (qsizetype i = 0; i < images.size() && photos.size() < m_maxCount; ++i) {
        if (images.at(i).isNull())
            continue;
        photos.append(Image(images.at(i)));
        // Names stay in step with photos: a null image drops its name too, and a missing name
        // becomes a null string. Images A, null, B with names a, b give photos A, B and names a,
        // null.
        names.append(i < assets.size() ? assets.at(i) : QString());
    }
    if (auto* d = delegate())
        d->albumPickerDidFinishPicking(this, photos, names);
    close();
}

void AlbumPicker::cancel()
{
    if (m_done)
        return;
    m_done = true;
    if (auto* d = delegate())
        d->albumPickerDidCancel(this);
    close();
}

void AlbumPicker::close()
{
    if (m_accessTimer) {
        m_accessTimer->invalidate();
        m_accessTimer.reset();
    }
    if (presentingViewController())
        dismissViewControllerAnimated(true);
}

void AlbumPicker::openFileDialog()
{
    QPointer<AlbumPicker> self(this);
    PhotoLibraryPage::openFileDialog(view(), true, [self](const QStringList& files) {
        if (self)
            self->pickFiles(files);
    });
}

}  // namespace kit
