// The full-screen photo viewer over a board-like stack, showing the second of three photos,
// and the image picker's crop step framing a photo.
#include "Pages.h"

#include "MessageBoard/KTBrowseImage.h"
#include "MessageBoard/KTBrowseURLPhotos.h"

#include "kit/core/Clock.h"
#include "kit/net/Reachability.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QLinearGradient>
#include <QPainter>

namespace gallery {

namespace {

// A landscape photo stand-in: sky, sea and a sun.
QImage paintedPhoto(const QColor& sky, const QColor& sea)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, 800);
    gradient.setColorAt(0, sky);
    // The stops at 0.6 and 0.61 fall at 480 and 488 of the 800 pixels, so sky turns to sea within
    // 8 pixels and reads as a horizon.
    gradient.setColorAt(0.6, sky.lighter(140));
    gradient.setColorAt(0.61, sea);
    gradient.setColorAt(1, sea.darker(150));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 214, 90));
    painter.setPen(Qt::NoPen);
    // The sun spans 210 to 390 in height, clear of the horizon at 480.
    painter.drawEllipse(QPointF(850, 300), 90, 90);
    return image;
}

QImage renderViewer(kit::Window& window)
{
    // Runs queued events, such as layout after a new image, without moving the clock.
    QCoreApplication::processEvents();
    return renderWindow(window);
}

QImage imageCrop(kit::VirtualClock& clock)
{
    kit::Window window;
    auto* picker = new kit::ImagePicker;
    // Set before the pick, because it decides whether picking leads to the crop step whose
    // controller is used below.
    picker->setAllowsEditing(true);
    window.setRootViewController(picker);
    window.makeKeyAndVisible();
    picker->pickImage(paintedPhoto(QColor(90, 150, 220), QColor(30, 90, 140)));
    // Zoomed in a little towards the sun.
    kit::ScrollView* scroll = picker->cropController()->scrollView();
    scroll->setZoomScale(1.5);
    // The offset is relative to the one zooming leaves behind, so the zoom has to come first.
    scroll->setContentOffset(scroll->contentOffset() + QPointF(60, -20));
    clock.advance(1);
    return renderViewer(window);
}

QImage photoViewer(kit::VirtualClock& clock)
{
    // The photos come from this machine only; no failure dialog over the picture.
    kit::Reachability::shared().setFake(true);
    kit::Window window;
    auto* root = new kit::ViewController;
    auto* nav = new kit::NavigationController(root);
    window.setRootViewController(nav);
    window.makeKeyAndVisible();

    auto* viewer = new KTBrowseURLPhotos;
    QJsonArray photos;
    // The three entries differ only in file name, photo0 to photo2; their pictures are painted
    // further down instead of fetched.
    for (int i = 0; i < 3; ++i)
        photos.append(QJsonObject{{"filepath", QStringLiteral("http://127.0.0.1:9/photo%1.jpg").arg(i)},
                                  {"width", 1200},
                                  {"height", 800}});
    viewer->setPhotoImageUrls(photos);
    // Counted from 0, so 1 is the second photo. It is set before the push, so the viewer opens on
    // it.
    viewer->setPhotoIndex(1);
    nav->pushViewController(viewer, false);
    clock.advance(1);
    // One sky for each of the three photos. The loop below indexes this list by page, so adding
    // photos means adding colours too.
    const QList<QColor> skies{QColor(90, 150, 220), QColor(70, 130, 200), QColor(120, 160, 210)};
    for (int i = 0; i < viewer->pages().size(); ++i)
        viewer->pages().at(i)->imageView()->setImage(
            kit::Image(paintedPhoto(skies.at(i), QColor(30, 90, 140))));
    const QImage image = renderViewer(window);
    // The override is shared with later pages, so it is lifted once the picture is taken.
    kit::Reachability::shared().clearFake();
    return image;
}

const PageRegistrar photoViewerScreens([] {
    return QList<Page>{
        {QStringLiteral("common-photo-viewer"), photoViewer},
        {QStringLiteral("kit-image-crop"), imageCrop},
    };
});

}  // namespace

}  // namespace gallery
