/*
 * Pages through remote photos full screen, each loaded from its address into a zoomable page of
 * its own. The strip and the dots are made on first use, so the setters can fill them before the
 * view loads and viewDidLoad only puts them on screen. setPhotoImageUrls reads the source type to
 * interpret each entry and the current index to place the strip, then starts the downloads. Each
 * download reports to imageLoadFinished, which can raise one alert; answering that alert fades the
 * strip and pops the viewer, as a tap does at once. The navigation bar and status bar are hidden
 * between appearing and disappearing.
 */
#include "MessageBoard/KTBrowseURLPhotos.h"

#include "Common/KTAppState.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTServerValues.h"
#include "Common/KTStyle.h"
#include "MessageBoard/KTBrowseImage.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Color.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"

#include <cmath>

namespace {

// Page frames, scroll offsets and the page arithmetic are all based on this size, so a page's left
// edge is its index times this width.
QSizeF urlPhotosScreenSize()
{
    return kit::Screen::mainScreen().bounds().size();
}

}  // namespace

KTBrowseURLPhotos::KTBrowseURLPhotos() = default;

KTBrowseURLPhotos::~KTBrowseURLPhotos()
{
    // Built before the view exists; a viewer never shown still owns them.
    if (m_scrollImage && !m_scrollImage->parent())
        delete m_scrollImage;
    if (m_pageControl && !m_pageControl->parent())
        delete m_pageControl;
}

// The new strip has no parent until viewDidLoad adds it to the view, which is what the destructor
// tests before deleting it.
kit::ScrollView* KTBrowseURLPhotos::scrollImage()
{
    if (!m_scrollImage) {
        const QSizeF screen = urlPhotosScreenSize();
        m_scrollImage = new kit::ScrollView(QRectF(QPointF(0, 0), screen));
        m_scrollImage->setBackgroundColor(kit::Color::clear());
        m_scrollImage->setPagingEnabled(true);
        m_scrollImage->setShowsHorizontalScrollIndicator(false);
        m_scrollImage->setShowsVerticalScrollIndicator(false);
        m_scrollImage->setDelegate(this);
    }
    return m_scrollImage;
}

kit::PageControl* KTBrowseURLPhotos::pageControl()
{
    if (!m_pageControl) {
        const QSizeF screen = urlPhotosScreenSize();
        m_pageControl = new kit::PageControl(QRectF(0, screen.height() - 44, screen.width(), 20));
        m_pageControl->setPageIndicatorTintColor(kit::Color::whiteColor());
        m_pageControl->setCurrentPageIndicatorTintColor(KTStyle::green());
    }
    return m_pageControl;
}

QList<KTBrowseImage*> KTBrowseURLPhotos::pages() const
{
    QList<KTBrowseImage*> out;
    for (const QPointer<KTBrowseImage>& page : m_pages) {
        // The strip's pages are held weakly, so one that has been deleted is skipped and the
        // result can be shorter than the photo list.
        if (page)
            out.append(page);
    }
    return out;
}

void KTBrowseURLPhotos::setPhotoImageUrls(const QJsonArray& photos)
{
    m_photoImageUrls = photos;
    const int count = int(photos.size());
    if (count > 1)
        pageControl()->setNumberOfPages(count);
    // The content is as wide as all pages together and no taller than the strip: three photos in a
    // 375 by 667 strip give 1125 by 667, so the strip scrolls sideways only.
    kit::ScrollView* strip = scrollImage();
    const QSizeF stripSize = strip->frame().size();
    strip->setContentSize(QSizeF(stripSize.width() * count, stripSize.height()));
    const QSizeF screen = urlPhotosScreenSize();
    // Applies an index that was set before the list; with the default 0 it starts at the first
    // page.
    strip->setContentOffset(QPointF(m_photoIndex * screen.width(), 0));

    // A download may finish after the viewer has been closed, so its handler holds the viewer
    // weakly and does nothing once it is gone.
    QPointer<KTBrowseURLPhotos> self(this);
    for (int i = 0; i < count; ++i) {
        auto* page = new KTBrowseImage(QRectF(i * screen.width(), 0, screen.width(), screen.height()));
        QUrl url;
        if (m_fromType == FromImageAddresses) {
            url = QUrl(photos.at(i).toString(), QUrl::StrictMode);
        } else {
            sizePage(page, photos.at(i));
            // The full-size file, as the address stands.
            url =
                QUrl(photos.at(i).toObject().value(QStringLiteral("filepath")).toString(), QUrl::StrictMode);
        }
        // An address that is empty or fails the strict parse becomes a plain empty QUrl. The page
        // is still built, so page numbers keep matching positions in the list.
        if (!url.isValid())
            url = QUrl();
        kit::WebCache::setIndicatorStyle(page->imageView(), kit::ActivityIndicator::WhiteLarge);
        kit::WebCache::setShowActivityIndicatorView(page->imageView(), true);
        kit::WebCache::setImageWithURL(page->imageView(), url, kit::Image(),
                                       kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies,
                                       [self](const kit::Image& image, const QString&, const QUrl&) {
                                           if (self)
                                               self->imageLoadFinished(!image.isNull());
                                       });
        auto* tap = new kit::TapGestureRecognizer;
        tap->addTarget(this, &KTBrowseURLPhotos::backToTopVC);
        kit::addGestureRecognizer(page, tap);
        page->requireDoubleGestureRecognizer(tap);
        strip->addSubview(page);
        m_pages.append(page);
    }
}

// Sets a page's image height and zoom limits from the attachment's stated size, before the photo
// itself has arrived. Only entries that are attachments come here; plain addresses carry no size.
void KTBrowseURLPhotos::sizePage(KTBrowseImage* page, const QJsonValue& attachment) const
{
    const QSizeF screen = urlPhotosScreenSize();
    const double W = screen.width();
    const double H = screen.height();
    const QSizeF size = KTServerValues::photoSize(attachment);
    const double w = size.width();
    const double h = size.height();
    // A photo without a usable width cannot be sized: it keeps the page's size, unzoomable.
    if (w <= 0) {
        page->setMinimumZoomScale(1.0);
        page->setMaximumZoomScale(1.0);
        return;
    }
    // True for a photo taller in proportion than the screen. It is fitted to the width and scrolls
    // vertically: on a 375 by 667 screen, 1500 by 3000 exceeds 1500 * 667 / 375 = 2668, so the
    // image becomes 3000 * 375 / 1500 = 750 high.
    if (h > w * H / W) {
        const double height = h * W / w;
        page->setImageViewHeight(height);
        page->setContentSize(QSizeF(W, height));
    }
    // The zoom limit grows with the photo's width. On a screen 375 wide, a photo 1500 wide may be
    // enlarged 1500 / 750 = 2 times, one 600 wide 1.2 times, and one of 375 or less not at all.
    if (w > 2 * W)
        page->setMaximumZoomScale(w / (2 * W));
    else if (w > W)
        page->setMaximumZoomScale(1.2);
    else
        page->setMaximumZoomScale(1.0);
    page->setMinimumZoomScale(1.0);
}

// Runs once for each download that reports. A failure is shown only when the network is
// unreachable, and m_isShowPop stays set after the first, so nine failing photos still raise one
// alert.
void KTBrowseURLPhotos::imageLoadFinished(bool gotImage)
{
    if (gotImage || m_isShowPop || KTAppState::isNetworkReachable())
        return;
    KTAlertWithMessageCancelButtonDelegateTag(QStringLiteral("图片加载失败"), QStringLiteral("我知道了"),
                                              this, kLoadFailureAlertTag);
    m_isShowPop = true;
}

// Expects an index within the list, as nothing here clamps it. Swiping moves the dots but not
// m_photoIndex, so photoIndex() goes on returning the value set here.
void KTBrowseURLPhotos::setPhotoIndex(int index)
{
    m_photoIndex = index;
    pageControl()->setCurrentPage(index);
    scrollImage()->setContentOffset(QPointF(index * urlPhotosScreenSize().width(), 0));
}

void KTBrowseURLPhotos::backToTopVC()
{
    if (kit::NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(false);
}

void KTBrowseURLPhotos::viewDidLoad()
{
    KTViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::black());
    view()->addSubview(scrollImage());
    view()->addSubview(pageControl());
    // isShowPop is not cleared here: the photos were requested when the list was set, and
    // a failure reported before the view loaded has shown the viewer's one alert already.
}

void KTBrowseURLPhotos::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    // Kept for viewWillDisappear: a pop has taken the viewer off the stack by then.
    m_navigation = navigationController();
    if (m_navigation)
        m_navigation->setNavigationBarHidden(true, false);
    setStatusBarHidden(true);
}

void KTBrowseURLPhotos::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    if (m_navigation)
        m_navigation->setNavigationBarHidden(false, false);
    setStatusBarHidden(false);
}

// Whichever button was pressed, the alert is taken down and the viewer closes.
void KTBrowseURLPhotos::KTAlertView_withButtonIndex(KTAlertView* alertView, int)
{
    if (alertView)
        alertView->removeFromSuperview();
    QPointer<KTBrowseURLPhotos> self(this);
    kit::animate(0.5, [self] {
        if (!self)
            return;
        // The pop comes last because it may end the viewer's life; nothing touches it afterwards.
        self->scrollImage()->setAlpha(0);
        self->backToTopVC();
    });
}

void KTBrowseURLPhotos::scrollViewDidEndDecelerating(kit::ScrollView* scrollView)
{
    const double width = urlPhotosScreenSize().width();
    // An offset of 750 on a screen 375 wide is page 2, counted from zero. A width of zero gives
    // page 0 instead of a division by zero.
    const int page = width > 0 ? int(std::trunc(scrollView->contentOffset().x() / width)) : 0;
    pageControl()->setCurrentPage(page);
    // Every page goes back to its smallest scale, the visible one included, so a photo left
    // enlarged is found at its normal size on return.
    for (KTBrowseImage* each : pages())
        each->setZoomScale(each->minimumZoomScale(), false);
}
