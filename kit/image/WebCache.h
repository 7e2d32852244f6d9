#pragma once

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

#include <QString>
#include <QUrl>
#include <functional>

// Remote images straight into views: an image view, a button's image or a button's
// background image. The placeholder shows at once and stays when the download fails;
// a newer request on the same view wins over an older one still on its way.
namespace kit {

class Button;
class ImageView;

namespace WebCache {

// image is null on failure; error is empty on success.
using Completion = std::function<void(const Image& image, const QString& error, const QUrl& url)>;

void setImageWithURL(ImageView* view, const QUrl& url, const Image& placeholder = {}, int options = 0,
                     Completion completion = {});
void setImageWithURL(Button* button, const QUrl& url, unsigned state, const Image& placeholder = {},
                     int options = 0, Completion completion = {});
void setBackgroundImageWithURL(Button* button, const QUrl& url, unsigned state, const Image& placeholder = {},
                               int options = 0, Completion completion = {});
// Stops applying what the view's pending request brings.
void cancelCurrentImageLoad(QObject* view);

// A spinning wheel (white large by default) over the image view while it loads.
void setShowActivityIndicatorView(ImageView* view, bool show);
void setIndicatorStyle(ImageView* view, int style);

}  // namespace WebCache
}  // namespace kit
