/*
 * Offers the page to Chrome by rewriting the scheme of its address, and draws the service's icon.
 * Whether Chrome can be opened is asked when the service is offered, while the scheme is tested
 * only when KTPageActivity::performActivity asks for the target. An address that is neither http
 * nor https therefore ends the activity unfinished.
 */
#include "KTActivityChrome.h"

#include "UIImage+KTWebViewControllerIcons.h"

#include "kit/device/DeviceInfo.h"
#include "kit/ui/UrlOpener.h"

#include <QPainterPathStroker>
#include <QtMath>

KTActivityChrome::KTActivityChrome(QObject* parent)
    : KTPageActivity(QStringLiteral("KTActivityChrome"), QStringLiteral("Chrome"), parent)
{
}

bool KTActivityChrome::canPerformWithActivityItems(const QVariantList& items)
{
    if (!kit::UrlOpener::canOpenURL(QUrl(QStringLiteral("googlechrome://"))))
        return false;
    return KTPageActivity::canPerformWithActivityItems(items);
}

QUrl KTActivityChrome::chromeURL(const QUrl& url)
{
    const QString scheme = url.scheme();
    QString chrome;
    if (scheme == QLatin1String("http"))
        chrome = QStringLiteral("googlechrome");
    else if (scheme == QLatin1String("https"))
        chrome = QStringLiteral("googlechromes");
    else
        return QUrl();
    // Only the scheme changes: everything from the first ":" on stays as it was.
    const QString text = url.toString(QUrl::FullyEncoded);
    // The text is fully encoded beforehand because StrictMode accepts only properly encoded input.
    return QUrl(chrome + text.mid(text.indexOf(QLatin1Char(':'))), QUrl::StrictMode);
}

kit::Image KTActivityChrome::sharedActivityImage()
{
    static const kit::Image image = [] {
        const double side = kit::DeviceInfo::idiom() == kit::DeviceInfo::Idiom::Pad ? 53 : 40;
        const QPointF c(side / 2, side / 2);
        const double r = side / 2;
        const double inner = r * 0.4;
        QPainterPathStroker s;
        s.setWidth(1);
        QPainterPath outline;
        outline.addEllipse(c, r - 0.5, r - 0.5);
        outline.addEllipse(c, inner, inner);
        // Three lines from the inner circle to the outer one split the ring in three.
        for (int i = 0; i < 3; ++i) {
            // The angles are -90, 30 and 150 degrees; y grows downwards, so the first points up.
            const double a = qDegreesToRadians(-90.0 + i * 120.0);
            const QPointF dir(std::cos(a), std::sin(a));
            const QPointF normal(-dir.y(), dir.x());
            // Starting out along the normal makes each line a tangent of the inner circle: with
            // side 40, the first runs from (28, 20) to (28, 0.5).
            outline.moveTo(c + normal * inner);
            outline.lineTo(c + normal * inner + dir * (r - 0.5));
        }
        return KTWebViewControllerIcons::drawIcon(QSizeF(side, side), s.createStroke(outline));
    }();
    return image;
}
