/*
 * Puts remote pictures into image views and buttons through the shared ImageLoader. The setters
 * differ in the target they load for and in the closure that puts an image in place; load() does
 * the rest: placeholder, wheel, request at the drawn size, and the note of which address is shown.
 * What must last between calls is kept on the target itself, as dynamic properties and named child
 * objects, and so goes with it. Callbacks reach the views through QPointers, because an answer may
 * come after the view is gone.
 */
#include "kit/image/WebCache.h"

#include "kit/image/ImageLoader.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

#include <cmath>

namespace kit::WebCache {

namespace {
constexpr const char* kShowIndicator = "kitWebCacheShowIndicator";
constexpr const char* kIndicatorStyle = "kitWebCacheIndicatorStyle";
constexpr const char* kIndicatorName = "kitWebCacheIndicator";
// The address whose picture the target shows (none while it shows its placeholder).
constexpr const char* kShownURL = "kitWebCacheShownURL";

ActivityIndicator* indicatorOf(ImageView* view)
{
    // Direct children only, so the wheel of an image view nested in this one is not taken for its
    // own.
    return view->findChild<ActivityIndicator*>(QLatin1String(kIndicatorName), Qt::FindDirectChildrenOnly);
}

void showIndicator(ImageView* view, bool loading)
{
    if (!view->property(kShowIndicator).toBool())
        return;
    ActivityIndicator* indicator = indicatorOf(view);
    if (!loading) {
        if (indicator) {
            indicator->stopAnimating();
            indicator->deleteLater();
            // deleteLater() leaves the wheel a child until the event loop runs. Without its name
            // indicatorOf() no longer finds it, so a load started right away makes a new wheel.
            indicator->setObjectName(QString());
        }
        return;
    }
    if (!indicator) {
        const QVariant style = view->property(kIndicatorStyle);
        indicator = new ActivityIndicator(
            style.isValid() ? ActivityIndicator::Style(style.toInt()) : ActivityIndicator::WhiteLarge, view);
        indicator->setObjectName(QLatin1String(kIndicatorName));
    }
    // Done for a reused wheel too, as the view may have been resized since.
    indicator->setCenter(view->bounds().center());
    indicator->raise();
    indicator->startAnimating();
}

// The device pixels `view` covers; a view its scroll view zooms is drawn up to the
// largest zoom.
QSize drawnPixels(const QWidget* view)
{
    // A 100x60 view at device pixel ratio 2, zoomable up to 3, asks for 600x360 pixels.
    double zoom = 1;
    for (QWidget* up = view->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<ScrollView*>(up)) {
            // The nearest scroll view alone is asked, and its zoom counts only if this very view
            // is the one it zooms. A maximum below 1 does not shrink the request.
            if (scroll->delegate() && scroll->delegate()->viewForZoomingInScrollView(scroll) == view)
                zoom = std::max(1.0, scroll->maximumZoomScale());
            break;
        }
    }
    const double scale = view->devicePixelRatioF() * zoom;
    const QSizeF size = QSizeF(view->size()) * scale;
    // Rounded up so that the picture covers the view: 33 points at ratio 1.5 are 49.5 pixels and
    // become 50.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

// A picture as decoded: fewer pixels than its file keep the file's size in points.
Image imageOf(const QImage& pixels)
{
    // With a ratio of 0.5, 200 decoded pixels still measure 400 points.
    return Image(pixels, pixels.devicePixelRatio());
}

// Loads for `target`, drawn over `view`: the placeholder shows first, unless the target
// shows this address's picture already (a row set again keeps its picture while it comes
// back); `apply` puts an image in place.
void load(QObject* target, QWidget* view, const QUrl& url, const Image& placeholder, int options,
          const std::function<void(const Image&)>& apply, const Completion& completion, ImageView* spinner)
{
    const QString address = url.toString();
    // An empty address goes this way each time, so setting one clears the view to its placeholder.
    if (address.isEmpty() || target->property(kShownURL).toString() != address) {
        target->setProperty(kShownURL, QVariant());
        apply(placeholder);
    }
    ImageLoader& loader = ImageLoader::sharedLoader();
    QPointer<ImageView> spinnerGuard(spinner);
    // Before the request, because the loader may complete within load(); started afterwards, the
    // wheel would have nothing to stop it.
    if (spinner)
        showIndicator(spinner, true);
    QPointer<QObject> targetGuard(target);
    loader.load(
        target, url, options,
        [apply, targetGuard, address](const QImage& pixels) {
            // Noted only when a picture arrives, so after a failed first load the next call shows
            // its placeholder again.
            if (targetGuard)
                targetGuard->setProperty(kShownURL, address);
            apply(imageOf(pixels));
        },
        [completion, spinnerGuard, target, &loader](const QImage& pixels, const QString& error,
                                                    const QUrl& u) {
            // The completion of a superseded request comes while the newer one is still loading;
            // the wheel then keeps turning until the newer one ends.
            if (spinnerGuard && !loader.isLoading(target))
                showIndicator(spinnerGuard, false);
            if (completion)
                completion(pixels.isNull() ? Image() : imageOf(pixels), error, u);
        },
        drawnPixels(view));
}
}  // namespace

void setImageWithURL(ImageView* view, const QUrl& url, const Image& placeholder, int options,
                     Completion completion)
{
    if (!view)
        return;
    QPointer<ImageView> guard(view);
    load(
        view, view, url, placeholder, options,
        [guard](const Image& image) {
            if (guard)
                guard->setImage(image);
        },
        completion, view);
}

void setImageWithURL(Button* button, const QUrl& url, unsigned state, const Image& placeholder, int options,
                     Completion completion)
{
    if (!button)
        return;
    QPointer<Button> guard(button);
    load(
        button, button, url, placeholder, options,
        [guard, state](const Image& image) {
            if (guard)
                guard->setImage(image, state);
        },
        completion, nullptr);
}

void setBackgroundImageWithURL(Button* button, const QUrl& url, unsigned state, const Image& placeholder,
                               int options, Completion completion)
{
    if (!button)
        return;
    // A button's image and its background load apart: they are two targets.
    QObject* target =
        button->findChild<QObject*>(QStringLiteral("kitWebCacheBackground"), Qt::FindDirectChildrenOnly);
    if (!target) {
        // Made once per button and found again by name, so later background loads supersede
        // earlier ones under the same target.
        target = new QObject(button);
        target->setObjectName(QStringLiteral("kitWebCacheBackground"));
    }
    QPointer<Button> guard(button);
    load(
        target, button, url, placeholder, options,
        [guard, state](const Image& image) {
            if (guard)
                guard->setBackgroundImage(image, state);
        },
        completion, nullptr);
}

void cancelCurrentImageLoad(QObject* view)
{
    ImageLoader::sharedLoader().cancel(view);
    // Forgetting the shown address makes the next load begin with its placeholder, even for the
    // same picture. The view must not be null here, unlike in the setters.
    view->setProperty(kShownURL, QVariant());
    if (auto* iv = qobject_cast<ImageView*>(view))
        showIndicator(iv, false);
}

void setShowActivityIndicatorView(ImageView* view, bool show)
{
    view->setProperty(kShowIndicator, show);
}

void setIndicatorStyle(ImageView* view, int style)
{
    // Read when a wheel is made; one already turning keeps its style.
    view->setProperty(kIndicatorStyle, style);
}

}  // namespace kit::WebCache
