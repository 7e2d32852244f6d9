#include "kit/image/WebCache.h"

#include "kit/image/ImageLoader.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"

namespace kit::WebCache {

namespace {
constexpr const char* kShowIndicator = "kitWebCacheShowIndicator";
constexpr const char* kIndicatorStyle = "kitWebCacheIndicatorStyle";
constexpr const char* kIndicatorName = "kitWebCacheIndicator";

ActivityIndicator* indicatorOf(ImageView* view)
{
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
    indicator->setCenter(view->bounds().center());
    indicator->raise();
    indicator->startAnimating();
}

// Loads for `target`, showing the placeholder first; `apply` puts an image in place.
void load(QObject* target, const QUrl& url, const Image& placeholder, int options,
          const std::function<void(const Image&)>& apply, const Completion& completion, ImageView* spinner)
{
    apply(placeholder);
    ImageLoader& loader = ImageLoader::sharedLoader();
    QPointer<ImageView> spinnerGuard(spinner);
    if (spinner)
        showIndicator(spinner, true);
    loader.load(
        target, url, options, [apply](const QImage& pixels) { apply(Image(pixels)); },
        [completion, spinnerGuard, target, &loader](const QImage& pixels, const QString& error, const QUrl& u) {
            if (spinnerGuard && !loader.isLoading(target))
                showIndicator(spinnerGuard, false);
            if (completion)
                completion(pixels.isNull() ? Image() : Image(pixels), error, u);
        });
}
}  // namespace

void setImageWithURL(ImageView* view, const QUrl& url, const Image& placeholder, int options, Completion completion)
{
    if (!view)
        return;
    QPointer<ImageView> guard(view);
    load(
        view, url, placeholder, options,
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
        button, url, placeholder, options,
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
    QObject* target = button->findChild<QObject*>(QStringLiteral("kitWebCacheBackground"), Qt::FindDirectChildrenOnly);
    if (!target) {
        target = new QObject(button);
        target->setObjectName(QStringLiteral("kitWebCacheBackground"));
    }
    QPointer<Button> guard(button);
    load(
        target, url, placeholder, options,
        [guard, state](const Image& image) {
            if (guard)
                guard->setBackgroundImage(image, state);
        },
        completion, nullptr);
}

void cancelCurrentImageLoad(QObject* view)
{
    ImageLoader::sharedLoader().cancel(view);
    if (auto* iv = qobject_cast<ImageView*>(view))
        showIndicator(iv, false);
}

void setShowActivityIndicatorView(ImageView* view, bool show)
{
    view->setProperty(kShowIndicator, show);
}

void setIndicatorStyle(ImageView* view, int style)
{
    view->setProperty(kIndicatorStyle, style);
}

}  // namespace kit::WebCache
