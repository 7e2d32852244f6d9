/*
 * Shows a full-screen paged introduction with a button on its last page and page dots at the
 * bottom. The constructor sets the frame and adds the subviews, and each view is built when first
 * asked for and then reused. Only the first page is drawn at once; the other pages and the button
 * wait for a first frame, which keeps the start short. Scrolling moves the dots, and a tap on the
 * button is passed to the delegate. isDue and recordFinished share two stored defaults that decide
 * whether the guide is due.
 */
#include "UserLogin/KTUserGuide.h"

#include "Common/KTLoginResources.h"
#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "kit/core/FirstFrame.h"
#include "kit/core/Value.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/SvgDocument.h"
#include "kit/ui/Window.h"

#include <QPainter>
#include <cmath>

KTUserGuide::KTUserGuide(QWidget* parent) : KTUserGuide(QRectF(), parent) {}

KTUserGuide::KTUserGuide(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    KTLoginResources::load();
    // Replaces whatever frame was passed in. It has to precede addsubViews, because the scroll
    // view takes its size from frame().
    setFrame(kit::Screen::mainScreen().bounds());
    addsubViews();
}

void KTUserGuide::addsubViews()
{
    addSubview(guideScrollView());
    // The button stands on the last page: it is made once the first page has painted.
    kit::FirstFrame::after(this, [this] { guideScrollView()->addSubview(guideButton()); });
    // Added beside the scroll view, not inside it, so the dots stay in place while the pages move.
    addSubview(pageControl());
}

namespace {

// Sets the content width, the number of dots and the images used, KTUserGuide0 to KTUserGuide2.
// The button's position is worked out for three pages separately and must be changed along with
// it.
constexpr int kPageCount = 3;

// A page's artwork fills the screen: it is rendered at the screen's own pixels, no larger
// (the shared artwork is rendered at twice its size, for any screen).
kit::Image pageImage(int index, const QSizeF& points, double pixelRatio)
{
    const QString name = QStringLiteral("KTUserGuide%1").arg(index);
    const kit::SvgDocument svg = kit::SvgDocument::fromFile(QStringLiteral(":/images/%1.svg").arg(name));
    // Written as a negation so that a ratio that is not a number also falls back to the named
    // image.
    if (svg.isNull() || !(pixelRatio > 0))
        return kit::Image::named(name);
    // Drawn filling the screen (aspect fill): the artwork at the scale that covers it.
    const QSizeF own = svg.defaultSize();
    // The larger ratio covers the screen in both directions. Artwork of 100 x 200 on a 300 x 400
    // screen gives max(3, 2) = 3; at a pixel ratio of 2 the scale is 6 and the image 600 x 1200
    // pixels. Artwork with a zero side gives no finite ratio, and 1.0 is used instead.
    const double cover = std::max(points.width() / own.width(), points.height() / own.height());
    const double scale = pixelRatio * (std::isfinite(cover) && cover > 0 ? cover : 1.0);
    QImage pixels(QSize(int(std::ceil(own.width() * scale)), int(std::ceil(own.height() * scale))),
                  QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, which would show wherever the artwork paints
    // nothing.
    pixels.fill(Qt::transparent);
    QPainter painter(&pixels);
    svg.render(painter);
    // Painting must be finished before the pixels are handed on.
    painter.end();
    return kit::Image(pixels, scale);
}

}  // namespace

kit::ScrollView* KTUserGuide::guideScrollView()
{
    if (!m_guideScrollView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        const double w = screen.width();
        const double h = screen.height();
        m_guideScrollView = new kit::ScrollView(frame());
        m_guideScrollView->setPagingEnabled(true);
        m_guideScrollView->setShowsHorizontalScrollIndicator(false);
        m_guideScrollView->setBounces(false);
        m_guideScrollView->setDelegate(this);
        // Three screens wide and one high, so the pages scroll sideways only.
        m_guideScrollView->setContentSize(QSizeF(kPageCount * w, h));
        for (int i = 0; i < kPageCount; ++i) {
            auto* page = new kit::ImageView(QRectF(i * w, 0, w, h));
            // Only the first page shows at start; the others are drawn once it has painted.
            auto draw = [page, i, w, h] {
                page->setImage(pageImage(i, QSizeF(w, h), page->devicePixelRatioF()));
            };
            if (i == 0)
                draw();
            else
                kit::FirstFrame::after(page, draw);
            page->setContentMode(kit::ContentMode::ScaleAspectFill);
            // Aspect fill can make the artwork larger than its page; without the clipping it would
            // spill over the neighbouring pages.
            page->setMasksToBounds(true);
            m_guideScrollView->addSubview(page);
        }
    }
    return m_guideScrollView;
}

kit::Button* KTUserGuide::guideButton()
{
    if (!m_guideButton) {
        // The last page starts at 2w, and the button is centred on it. With w = 320 and k = 1 it
        // starts at 730 and is 140 wide, leaving 90 on either side of a page that runs from 640 to
        // 960.
        const QRectF screen = kit::Screen::mainScreen().bounds();
        const double w = screen.width();
        const double h = screen.height();
        const double k = kit::Screen::s();
        // Shorter phones get a lower, slimmer button.
        const QRectF frame = h > 480 ? QRectF(9 * w / 4 + 10 * k, h - 70 * k, w / 2 - 20 * k, 40 * k)
                                     : QRectF(9 * w / 4 + 10 * k, h - 50 * k, w / 2 - 20 * k, 30 * k);
        const QColor teal = KTStyle::teal();
        m_guideButton = new kit::Button(frame);
        m_guideButton->setBackgroundColor(kit::Color::clear());
        m_guideButton->setCornerRadius(10 * k);
        m_guideButton->setMasksToBounds(true);
        m_guideButton->setBorderWidth(1);
        m_guideButton->setBorderColor(teal);
        m_guideButton->setTitle(QStringLiteral("立即体验"));
        m_guideButton->setTitleColor(teal);
        m_guideButton->titleLabel()->setFont(KTStyle::titleFont());
        m_guideButton->addTarget(this, &KTUserGuide::onClickExperience, kit::ControlEventTouchUpInside);
    }
    return m_guideButton;
}

kit::PageControl* KTUserGuide::pageControl()
{
    if (!m_pageControl) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        const double k = kit::Screen::s();
        // The strip takes the lowest 20 * k of the screen. The button ends at 30 * k or 20 * k
        // above the bottom edge, so the two do not overlap.
        m_pageControl = new kit::PageControl(QRectF(0, screen.height() - 20 * k, screen.width(), 20 * k));
        m_pageControl->setNumberOfPages(kPageCount);
        m_pageControl->setCurrentPage(0);
        m_pageControl->setPageIndicatorTintColor(KTStyle::green());
        m_pageControl->setCurrentPageIndicatorTintColor(kit::Color::whiteColor());
    }
    return m_pageControl;
}

void KTUserGuide::show()
{
    const QList<kit::Window*> windows = kit::Application::sharedApplication().windows();
    // Without a window there is nothing to attach to, and the call does nothing.
    if (windows.isEmpty())
        return;
    windows.last()->addSubview(this);
    raise();
}

void KTUserGuide::onClickExperience()
{
    // Only passes the tap on: the guide neither removes itself nor calls recordFinished here.
    if (auto* delegate = m_delegate.get())
        delegate->KTUserGuideDidClickExperience(this);
}

void KTUserGuide::scrollViewDidScroll(kit::ScrollView* scrollView)
{
    // Truncated: the indicator moves on only once the next page has fully arrived.
    const double width = KTStyle::W();
    // With a width of 320, an offset of 319 still gives page 0 and 320 gives page 1.
    pageControl()->setCurrentPage(int(std::trunc(scrollView->contentOffset().x() / width)));
}

bool KTUserGuide::isDue()
{
    // Due when no showing was recorded, or when the recorded version is missing, not text or
    // different from the running one. Any difference counts, an older version included.
    if (kit::isAbsent(KTUtility::getUserDefaults(QStringLiteral("kRecordIsShowUserGuide"))))
        return true;
    const QJsonValue recorded = KTUtility::getUserDefaults(QStringLiteral("kRecordOldAppVersion"));
    return !recorded.isString() || recorded.toString() != KTUtility::getAppVersion();
}

void KTUserGuide::recordFinished()
{
    // Both values are needed: isDue stays true if either is missing. Once they are written, it
    // turns true again when the app version changes.
    KTUtility::setUserDefaults(QJsonValue(1), QStringLiteral("kRecordIsShowUserGuide"));
    KTUtility::setUserDefaults(KTUtility::getAppVersion(), QStringLiteral("kRecordOldAppVersion"));
}
