#include "KTActivitySafari.h"

#include "UIImage+KTWebViewControllerIcons.h"

#include "kit/device/DeviceInfo.h"
#include "kit/ui/UrlOpener.h"

#include <QPainterPathStroker>
#include <QtMath>

KTActivitySafari::KTActivitySafari(QObject* parent)
    : KTPageActivity(QStringLiteral("KTActivitySafari"), QStringLiteral("Safari"), parent)
{
}

QUrl KTActivitySafari::targetURL(const QUrl& url) const
{
    // Only web addresses go to another application; anything else ends here.
    return kit::UrlOpener::canOpenURL(url) ? url : QUrl();
}

kit::Image KTActivitySafari::sharedActivityImage()
{
    static const kit::Image image = [] {
        const double side = kit::DeviceInfo::idiom() == kit::DeviceInfo::Idiom::Pad ? 53 : 39;
        const QPointF c(side / 2, side / 2);
        const double r = side / 2;
        QPainterPathStroker thin;
        thin.setWidth(1);
        // A thin ring filling the canvas.
        QPainterPath circle;
        circle.addEllipse(c, r - 0.5, r - 0.5);
        QPainterPath path = thin.createStroke(circle);
        // Tick marks along the inside of the ring.
        for (int i = 0; i < 36; ++i) {
            const double a = qDegreesToRadians(i * 10.0);
            const double len = i % 9 == 0 ? side * 0.12 : side * 0.06;
            QPainterPath tick;
            tick.moveTo(c + QPointF(std::cos(a), std::sin(a)) * (r - 2));
            tick.lineTo(c + QPointF(std::cos(a), std::sin(a)) * (r - 2 - len));
            QPainterPathStroker s;
            s.setWidth(0.6);
            path.addPath(s.createStroke(tick));
        }
        // The needle: a thin diamond from lower left to upper right through the centre.
        const double n = r * 0.75;
        const double w = side * 0.06;
        const QPointF d(n / std::sqrt(2.0), -n / std::sqrt(2.0));
        const QPointF across(w, w);
        KTWebViewControllerIcons::addPolygon(path, {c - d, c - across, c + d, c + across});
        return KTWebViewControllerIcons::drawIcon(QSizeF(side, side), path);
    }();
    return image;
}
