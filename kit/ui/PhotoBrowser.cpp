/*
 * Lays the delegate's photos out as a row of screen-wide image views inside a paging scroll view,
 * with the bars drawn over them. Data flows one way: reloadData fetches the count and the photos,
 * buildPages makes an image view for each, and layoutPages sizes and places them. The current
 * index ties the parts together; arrows, swipes and reloads change it within the photos there are,
 * then updateControls brings the title and arrows into line. Options may be set before the view is
 * loaded, because the code that touches views checks for them first.
 */
#include "kit/ui/PhotoBrowser.h"

#include "kit/image/WebCache.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ExtendedLayout.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {
constexpr double kToolbarHeight = 44;
constexpr double kArrowWidth = 60;
// How far a photo's shape (width over height) may be from the screen's for it to fill the
// screen; any other photo shows whole.
constexpr double kFillShapeTolerance = 0.17;

// An address with another scheme, or with none, is not fetched; buildPages then tries it as a
// local file, and otherwise the page stays empty.
bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}
}  // namespace

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithImage(const Image& image)
{
    auto photo = std::make_shared<BrowserPhoto>();
    photo->m_image = image;
    return photo;
}

std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithURL(const QUrl& url)
{
    auto photo = std::make_shared<BrowserPhoto>();
    photo->m_url = url;
    return photo;
}

// The path becomes a file URL, which is what buildPages looks for when it decides to read from
// disk.
std::shared_ptr<BrowserPhoto> BrowserPhoto::photoWithFilePath(const QString& path)
{
    return photoWithURL(QUrl::fromLocalFile(path));
}

PhotoBrowser::PhotoBrowser(PhotoBrowserDelegate* delegate, QObject* parent)
    : ViewController(parent), m_delegate(delegate)
{
    // The photos lie under the bars, so that hiding them moves no photo.
    setExtendsUnderTopBar(this, true);
}

PhotoBrowser::~PhotoBrowser() = default;

void PhotoBrowser::setDisplayNavArrows(bool on)
{
    m_displayNavArrows = on;
    updateControls();
}

// The option is stored before the toggle. That works because toggleControls refuses only to hide
// the bars, so hidden bars can still come back.
void PhotoBrowser::setAlwaysShowControls(bool on)
{
    m_alwaysShowControls = on;
    if (on && m_controlsHidden)
        toggleControls();
}

void PhotoBrowser::setZoomPhotosToFill(bool on)
{
    m_zoomPhotosToFill = on;
    for (const QPointer<ImageView>& page : std::as_const(m_pages))
        if (page)
            fitPage(page);
}

// Compares width over height. On a 320 × 568 screen (0.56) a 2:3 photo (0.67) differs by 0.10 and
// fills, while a 3:4 photo (0.75) differs by 0.19 and shows whole. The empty checks prevent a
// division by zero for a page without a picture or a frame.
void PhotoBrowser::fitPage(ImageView* page) const
{
    const QSizeF photo = page->image().size();
    const QSizeF screen = page->frame().size();
    const bool fill =
        m_zoomPhotosToFill && !photo.isEmpty() && !screen.isEmpty() &&
        std::abs(photo.width() / photo.height() - screen.width() / screen.height()) <= kFillShapeTolerance;
    page->setContentMode(fill ? ContentMode::ScaleAspectFill : ContentMode::ScaleAspectFit);
}

void PhotoBrowser::viewDidLoad()
{
    View* root = view();
    root->setBackgroundColor(Color::black());
    root->setClipsToBounds(true);

    m_paging = new ScrollView(root->bounds(), root);
    m_paging->setPagingEnabled(true);
    m_paging->setShowsHorizontalScrollIndicator(false);
    m_paging->setShowsVerticalScrollIndicator(false);
    m_paging->setBackgroundColor(Color::black());
    m_paging->setDelegate(this);
    auto* tap = new TapGestureRecognizer(m_paging);
    tap->addTarget(this, &PhotoBrowser::toggleControls);
    addGestureRecognizer(m_paging, tap);

    // Created after the paging view under the same root, so it stacks above the photos.
    m_toolbar = new View(QRectF(0, 0, root->width(), kToolbarHeight), root);
    m_toolbar->setBackgroundColor(Color::white(0, 0.5));
    const auto arrow = [this](const QString& title, void (PhotoBrowser::*step)()) {
        auto* button = new Button(QRectF(0, 0, kArrowWidth, kToolbarHeight), m_toolbar);
        button->setTitle(title);
        button->setTitleColor(Color::whiteColor());
        button->setTitleColor(Color::white(0.4), ControlStateDisabled);
        button->addTarget(this, step, ControlEventTouchUpInside);
        return button;
    };
    m_previous = arrow(QStringLiteral("‹"), &PhotoBrowser::showPreviousPhoto);
    m_next = arrow(QStringLiteral("›"), &PhotoBrowser::showNextPhoto);

    navigationItem()->setRightBarButtonItem(
        new BarButtonItem(QStringLiteral("完成"), BarButtonItem::StyleDone, this, &PhotoBrowser::done));
    // Comes last because it fills the paging view and sets the state of the arrows made above.
    reloadData();
}

void PhotoBrowser::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    layoutPages();
}

void PhotoBrowser::viewWillLayoutSubviews()
{
    layoutPages();
}

void PhotoBrowser::reloadData()
{
    // The delegate is held weakly; once it is gone the browser reloads as empty.
    PhotoBrowserDelegate* d = m_delegate.get();
    m_count = d ? std::max(0, d->numberOfPhotosInPhotoBrowser(this)) : 0;
    m_photos.clear();
    for (int i = 0; i < m_count; ++i)
        m_photos << d->photoBrowser(this, i);
    // Keeps the position where it can: at index 4, a reload that returns 3 photos moves to index
    // 2. The inner max keeps the upper bound at 0 for an empty list, as clamp needs its bounds in
    // order.
    m_currentIndex = std::clamp(m_currentIndex, 0, std::max(0, m_count - 1));
    if (isViewLoaded())
        buildPages();
    updateControls();
}

void PhotoBrowser::buildPages()
{
    for (const QPointer<ImageView>& page : std::as_const(m_pages))
        delete page.data();
    m_pages.clear();
    // A missing photo still gets a blank page, so page, photo and delegate indexes stay equal.
    for (const BrowserPhotoPtr& photo : std::as_const(m_photos)) {
        auto* page = new ImageView();
        page->setContentMode(ContentMode::ScaleAspectFit);
        page->setClipsToBounds(true);
        m_paging->addSubview(page);
        if (photo && !photo->image().isNull()) {
            page->setImage(photo->image());
        } else if (photo && isWebAddress(photo->url())) {
            // The load may finish after the browser or this page is gone, so the callback holds
            // both weakly.
            QPointer<PhotoBrowser> self(this);
            QPointer<ImageView> shown(page);
            // The picture's size is unknown until it arrives, so the fit made by layoutPages has
            // to be worked out again then.
            WebCache::setImageWithURL(page, photo->url(), {}, 0,
                                      [self, shown](const Image&, const QString&, const QUrl&) {
                                          if (self && shown)
                                              self->fitPage(shown);
                                      });
        } else if (photo && photo->url().isLocalFile())
            page->setImage(Image::fromFile(photo->url().toLocalFile()));
        m_pages << page;
    }
    layoutPages();
}

// Page i starts at i times the width: three pages on a 320-wide view start at 0, 320 and 640 in
// content 960 wide.
void PhotoBrowser::layoutPages()
{
    if (!m_paging)
        return;
    const QRectF bounds = view()->bounds();
    m_paging->setFrame(bounds);
    const double w = bounds.width();
    for (int i = 0; i < m_pages.size(); ++i) {
        if (ImageView* page = m_pages[i]) {
            page->setFrame(QRectF(i * w, 0, w, bounds.height()));
            fitPage(page);
        }
    }
    m_paging->setContentSize(QSizeF(w * m_pages.size(), bounds.height()));
    // The offset is worked out again from the index, so a change of width keeps the same photo in
    // view.
    m_paging->setContentOffset(QPointF(m_currentIndex * w, 0));
    if (m_toolbar) {
        m_toolbar->setFrame(QRectF(0, bounds.height() - kToolbarHeight, w, kToolbarHeight));
        m_previous->setFrame(QRectF(w / 2 - kArrowWidth, 0, kArrowWidth, kToolbarHeight));
        m_next->setFrame(QRectF(w / 2, 0, kArrowWidth, kToolbarHeight));
    }
}

ImageView* PhotoBrowser::pageImageView(int index) const
{
    return m_pages.value(index);
}

// Depends on the count from the last reloadData: while that is 0, the index becomes 0.
void PhotoBrowser::setCurrentPhotoIndex(int index)
{
    m_currentIndex = std::clamp(index, 0, std::max(0, m_count - 1));
    if (m_paging)
        m_paging->setContentOffset(QPointF(m_currentIndex * m_paging->width(), 0));
    updateControls();
}

// Turns the resting offset into the nearest page: 650 at width 320 is 2.03, so index 2. The clamp
// covers an offset beyond either end.
void PhotoBrowser::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    const double w = scrollView->width();
    if (w > 0)
        m_currentIndex =
            std::clamp(int(std::lround(scrollView->contentOffset().x() / w)), 0, std::max(0, m_count - 1));
    updateControls();
}

// The flag flips even without a navigation controller, and the toolbar follows it through
// updateControls.
void PhotoBrowser::toggleControls()
{
    if (m_alwaysShowControls && !m_controlsHidden)
        return;
    m_controlsHidden = !m_controlsHidden;
    if (NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(m_controlsHidden, true);
    updateControls();
}

void PhotoBrowser::updateControls()
{
    setTitle(m_count > 1 ? QStringLiteral("%1 / %2").arg(m_currentIndex + 1).arg(m_count) : QString());
    if (!m_toolbar)
        return;
    m_toolbar->setHidden(!m_displayNavArrows || m_count < 2 || m_controlsHidden);
    // With no photos both tests fail (0 > 0 and 0 < -1), so both arrows are disabled.
    m_previous->setEnabled(m_currentIndex > 0);
    m_next->setEnabled(m_currentIndex < m_count - 1);
}

void PhotoBrowser::done()
{
    dismissViewControllerAnimated(true);
}

}  // namespace kit
