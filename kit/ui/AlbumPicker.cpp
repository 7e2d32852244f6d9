#include "kit/ui/AlbumPicker.h"

#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>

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
    return QStringLiteral("请在%1的\"设置-隐私-照片\"选项中，\r允许%2访问你的手机相册。")
        .arg(DeviceInfo::model(), DeviceInfo::appDisplayName());
}

bool AlbumPicker::showsAccessNotice() const
{
    return m_notice && !m_notice->isHidden();
}

void AlbumPicker::loadView()
{
    auto* root = new View(Window::defaultFrame());
    root->setBackgroundColor(Qt::white);
    setView(root);
    const double w = root->bounds().width();
    const double h = root->bounds().height();

    m_notice = new Label(QRectF(8, 120, w - 16, 80), root);
    m_notice->setText(accessNotice());
    m_notice->setNumberOfLines(0);
    m_notice->setTextAlignment(TextAlignment::Center);
    m_notice->setObjectName(QStringLiteral("accessNotice"));

    auto* choose = new QPushButton(QStringLiteral("选择照片"), root);
    choose->setObjectName(QStringLiteral("choosePhotos"));
    choose->setGeometry(int(w / 2 - 80), int(h / 2 - 22), 160, 44);
    connect(choose, &QPushButton::clicked, this, &AlbumPicker::openFileDialog);
    m_choose = choose;

    auto* cancelButton = new QPushButton(QStringLiteral("取消"), root);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setGeometry(int(w / 2 - 80), int(h - 70), 160, 44);
    connect(cancelButton, &QPushButton::clicked, this, &AlbumPicker::cancel);

    checkAccess();
    if (showsAccessNotice()) {
        QPointer<AlbumPicker> self(this);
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
    m_done = true;
    // The library's photos as they are stored: no orientation fix here.
    QList<Image> photos;
    QStringList names;
    for (qsizetype i = 0; i < images.size() && photos.size() < m_maxCount; ++i) {
        if (images.at(i).isNull())
            continue;
        photos.append(Image(images.at(i)));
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
    auto* dialog = new QFileDialog(view(), QStringLiteral("选择照片"), QString(),
                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    QPointer<AlbumPicker> self(this);
    connect(dialog, &QFileDialog::filesSelected, this, [self](const QStringList& files) {
        if (self)
            self->pickFiles(files);
    });
    dialog->open();
}

}  // namespace kit
