// The photo viewer, driven through the real program against the stand-in program: what a
// user sees of it is the photo and its dot, so the steps look at the window's picture.
#include "Journey.h"
#include "JourneySteps.h"
#include "support/TestRegistry.h"

#include <algorithm>

using namespace kt::journeys;

namespace {

// The photos in a row under a personal page's name, left to right.
QList<QRect> pagePhotos(const Scene& s)
{
    QList<QRect> photos;
    for (int i : s.ofClass(QStringLiteral("kit::Button"))) {
        const Widget& w = s.widgets[i];
        const QRect r = w.rect;
        if (w.reachable && r.width() > 70 && r.width() < 130 && r.height() > 70 && r.height() < 130 &&
            r.top() > 300 && r.bottom() < 500)
            photos << r;
    }
    std::sort(photos.begin(), photos.end(),
              [](const QRect& a, const QRect& b) { return a.left() < b.left(); });
    return photos;
}

// The colour a picture shows near the top left of `area`, away from the sun and the hill the
// stand-in draws on its photos.
QColor colourIn(const QImage& picture, const QRect& area)
{
    return picture.pixelColor(area.left() + area.width() / 8, area.top() + area.height() / 4);
}

// What a photo shows until its picture has loaded.
const QColor kPhotoPlaceholder(0xdc, 0xdc, 0xdc);

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 30;
}

// The viewer's dots: which of `count` is drawn in the current colour (not white); -1 for
// none, -2 for more than one.
int currentDot(const QImage& picture, const QRect& dots, int count)
{
    constexpr int kPitch = 16;  // the page control's dot pitch
    int current = -1;
    for (int i = 0; i < count; ++i) {
        const QPoint centre(dots.center().x() - (count - 1) * kPitch / 2 + i * kPitch, dots.center().y());
        if (!near(picture.pixelColor(centre), Qt::white))
            current = current == -1 ? i : -2;
    }
    return current;
}

}  // namespace

// A person's four photos (阿明's, from the chat tab's "关注"): the first of the row opens the
// viewer on its dot, the second of four; a swipe on the photo shows the next photo and dot,
// and a swipe back on the black band below it the one before.
class PhotoViewerJourney : public QObject {
    Q_OBJECT
private slots:
    void swipeTurnsThePhotos()
    {
        Journey journey;
        App& app = journey.app();
        STEP(journey.isReady() && startLoggedIn(app));
        STEP(openTab(app, QStringLiteral("私聊")));
        STEP(app.tap(QStringLiteral("关注")));
        STEP(app.tap(QStringLiteral("阿明")));
        // The row stands still once two looks find it in the same place, and its first two
        // photos have loaded once neither shows the grey placeholder that stands in for them
        // until then (a busy machine decodes them well after the row is laid out).
        QList<QRect> row;
        QColor first;
        QColor second;
        STEP(app.waitFor(
            [&](const Scene& s) {
                const QList<QRect> now = pagePhotos(s);
                const bool still = now.size() >= 2 && now == row && !s.animating;
                row = now;
                if (!still)
                    return false;
                const QImage page = app.picture();
                first = colourIn(page, row[0]);
                second = colourIn(page, row[1]);
                return !near(first, kPhotoPlaceholder) && !near(second, kPhotoPlaceholder);
            },
            QStringLiteral("阿明's photos, loaded")));
        QVERIFY2(!near(first, second), qPrintable(first.name() + ' ' + second.name()));

        STEP(app.tapAt(row[0].center()));
        QRect photo;
        const auto shows = [&](const QColor& colour, int dot) {
            return app.waitFor(
                [&](const Scene& s) {
                    const QList<int> controls = s.ofClass(QStringLiteral("kit::PageControl"));
                    if (controls.isEmpty())
                        return false;
                    const QRect dots = s.widgets[controls.first()].rect;
                    // The photo fits the screen's width, in the middle of its height.
                    photo = QRect(0, dots.bottom() / 2 - 100, dots.width(), 200);
                    const QImage now = app.picture();
                    return near(colourIn(now, photo), colour) && currentDot(now, dots, 4) == dot;
                },
                QStringLiteral("the viewer on photo %1 of 4").arg(dot + 1));
        };
        STEP(shows(first, 1));
        STEP(app.drag(QPoint(270, photo.center().y()), QPoint(50, photo.center().y())));
        STEP(shows(second, 2));
        STEP(app.drag(QPoint(50, photo.bottom() + 60), QPoint(270, photo.bottom() + 60)));
        STEP(shows(first, 1));
    }
};
KT_TEST(PhotoViewerJourney)

#include "tst_PhotoJourneys.moc"
