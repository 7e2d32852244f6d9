#include "KTActivitySafari.h"

#include "UIImage+KTWebViewControllerIcons.h"

#include "kit/core/Localization.h"
#include "kit/device/DeviceInfo.h"
#include "kit/ui/UrlOpener.h"

#include <QPainterPathStroker>
#include <QtMath>

QString KTActivitySafari::activityTitle() const
{
    return kit::localized(QStringLiteral("Safari"), QString(),
                          QStringLiteral("KTWebViewControllerLocalizable"));
}

QUrl KTActivitySafari::firstURL(const QVariantList& items)
{
    for (const QVariant& item : items)
        if (item.typeId() == QMetaType::QUrl)
            return item.toUrl();
    return QUrl();
}

bool KTActivitySafari::canPerformWithActivityItems(const QVariantList& items)
{
    return !firstURL(items).isEmpty();
}

void KTActivitySafari::prepareWithActivityItems(const QVariantList& items)
{
    m_url = firstURL(items);
}

void KTActivitySafari::performActivity()
{
    // Only web addresses go to another application; anything else ends here.
    if (m_url.isEmpty() || !kit::UrlOpener::canOpenURL(m_url)) {
        activityDidFinish(false);
        return;
    }
    kit::UrlOpener::openURL(m_url);
    activityDidFinish(true);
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
