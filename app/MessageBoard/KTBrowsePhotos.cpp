/*
 * Shows a list of images as side-by-side zoomable pages and lets the user delete the one on
 * screen. The list is shared with whoever set it, so a deletion changes that list directly. Each
 * deletion throws away the pages and builds them again from what is left, then scrolls to a
 * neighbour. Leaving by the left button, or by deleting the last image, first hands the list to
 * the return block and then pops the screen.
 */
#include "MessageBoard/KTBrowsePhotos.h"

#include "MessageBoard/KTBrowseImage.h"
#include "MessageBoard/KTComposerResources.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"

#include <cmath>

namespace {

QSizeF photosScreenSize()
{
    return kit::Screen::mainScreen().bounds().size();
}

}  // namespace

KTBrowsePhotos::KTBrowsePhotos(QObject* parent) : KTViewController(parent)
{
    KTComposerResources::load();
}

KTBrowsePhotos::~KTBrowsePhotos()
{
    // Built before the view exists; a preview never shown still owns its strip.
    if (m_scrollImage && !m_scrollImage->parent())
        delete m_scrollImage;
}

void KTBrowsePhotos::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    view()->addSubview(scrollImage());
}

void KTBrowsePhotos::setNavigationBar()
{
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTBrowsePhotos::onClickLeftButtonItem));
    navigationItem()->setRightBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("DeleteImage")), kit::BarButtonItem::StylePlain, this,
        &KTBrowsePhotos::onClickRightButtonItem));
    setTitle(QStringLiteral("图片预览"));
}

// Built on first use, because setting the photos or the index can need the strip before
// viewDidLoad() adds it to the view.
kit::ScrollView* KTBrowsePhotos::scrollImage()
{
    if (!m_scrollImage) {
        const QSizeF screen = photosScreenSize();
        m_scrollImage = new kit::ScrollView(QRectF(0, 0, screen.width(), screen.height() - 64));
        m_scrollImage->setPagingEnabled(true);
        m_scrollImage->setShowsHorizontalScrollIndicator(false);
        m_scrollImage->setShowsVerticalScrollIndicator(false);
        m_scrollImage->setDelegate(this);
        m_scrollImage->setObjectName(QStringLiteral("scrollImage"));
    }
    return m_scrollImage;
}

QList<KTBrowseImage*> KTBrowsePhotos::pages() const
{
    QList<KTBrowseImage*> out;
    if (m_scrollImage)
        out = m_scrollImage->findChildren<KTBrowseImage*>();
    return out;
}

void KTBrowsePhotos::setPhotoImages(const PhotoList& photos)
{
    // A null list is replaced by an empty one, so the dereference below is valid.
    m_photoImages = photos ? photos : std::make_shared<QList<kit::Image>>();
    designViewWithPhotoImages(*m_photoImages);
}

void KTBrowsePhotos::setPhotoIndex(int index)
{
    m_photoIndex = index;
    // Pages are one screen width apart, so index 2 on a 390-point screen scrolls to x = 780.
    scrollImage()->setContentOffset(QPointF(index * photosScreenSize().width(), 0));
}

// Only adds pages and never removes earlier ones; deletePhotoImage() clears the old ones before
// calling it.
void KTBrowsePhotos::designViewWithPhotoImages(const QList<kit::Image>& photos)
{
    kit::ScrollView* strip = scrollImage();
    const QSizeF stripSize = strip->frame().size();
    // Three photos on a 390-point strip give a content width of 1170, with pages at 0, 390 and
    // 780.
    strip->setContentSize(QSizeF(stripSize.width() * double(photos.size()), stripSize.height()));
    const QSizeF screen = photosScreenSize();
    for (qsizetype i = 0; i < photos.size(); ++i) {
        auto* page =
            new KTBrowseImage(QRectF(double(i) * screen.width(), 0, screen.width(), screen.height() - 64));
        page->imageView()->setContentMode(kit::ContentMode::ScaleAspectFit);
        page->imageView()->setImage(photos.at(i));
        page->setTag(4000 + int(i));
        // The range 1 to 2 is what a double tap on the page switches between.
        page->setMaximumZoomScale(2.0);
        page->setMinimumZoomScale(1.0);
        strip->addSubview(page);
    }
}

int KTBrowsePhotos::currentIndex() const
{
    if (!m_scrollImage)
        return 0;
    // Truncation names the page at the left edge: an offset of 600 on a 390-point screen gives 1.
    // A small pull past the start, such as -50, still gives 0.
    return int(std::trunc(m_scrollImage->contentOffset().x() / photosScreenSize().width()));
}

void KTBrowsePhotos::onClickRightButtonItem()
{
    deletePhotoImage();
}

void KTBrowsePhotos::deletePhotoImage()
{
    // A reference, not a copy, so the removal below reaches the shared list.
    QList<kit::Image>& photos = *m_photoImages;
    const int index = currentIndex();
    // Covers an empty list and an offset beyond the last page.
    if (index < 0 || index >= photos.size())
        return;
    photos.removeAt(index);
    const int left = int(photos.size());
    // The old pages carry positions and images from before the removal, so they must go before new
    // ones are laid out.
    qDeleteAll(pages());
    if (left > 0) {
        designViewWithPhotoImages(photos);
        // The next photo moves into the freed place. Deleting index 0 of 3 stays at 0, while
        // deleting index 2 of 3 leaves two photos and steps back to 1.
        setPhotoIndex(index < left ? index : index - 1);
        return;
    }
    // Reached only with no photos left, so the block receives an empty list.
    if (m_returnReleasePhotoArrBlock)
        m_returnReleasePhotoArrBlock(photos);
    popSelf();
}

void KTBrowsePhotos::onClickLeftButtonItem()
{
    if (m_returnReleasePhotoArrBlock)
        m_returnReleasePhotoArrBlock(*m_photoImages);
    popSelf();
}

void KTBrowsePhotos::popSelf()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTBrowsePhotos::scrollViewDidEndDecelerating(kit::ScrollView*)
{
    // Once a swipe settles, every page returns to its minimum scale, the visible one included, so
    // no photo stays enlarged when swiped back to.
    for (KTBrowseImage* page : pages())
        page->setZoomScale(page->minimumZoomScale(), false);
}
