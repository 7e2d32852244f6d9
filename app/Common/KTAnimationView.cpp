/*
 * Shows a loading box whose text grows by stepping through pictures drawn beforehand. The text
 * constructor renders the pictures and then builds the box; startAnimation() puts the view on the
 * key window and starts a repeating timer, and each tick shows the picture at a counter shared by
 * the whole process. Stopping goes through removeFromSuperview(), which also drops the timer so
 * that a later start can create a new one.
 */
#include "Common/KTAnimationView.h"

#include "Common/KTAlertView.h"
#include "Common/KTCommonResources.h"
#include "Common/KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageContext.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"

namespace {
constexpr QRectF kanimationBGRect{0, 0, 213, 64};
constexpr int kFrameCount = 5;
constexpr double kFrameInterval = 0.5;

int g_frameCounter = 0;

QColor backdrop()
{
    return KTStyle::loadingBoxBackground();
}
}  // namespace

KTAnimationView* KTAnimationView::animationViewWithText(const QString& text, QObject* owner)
{
    auto* view = new KTAnimationView(kit::Screen::mainScreen().bounds(), text);
    // The view is the context of the connection, so if it is deleted first the connection goes
    // with it and the owner's end does not delete it twice.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, view, [view] { delete view; });
    return view;
}

KTAnimationView::KTAnimationView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    setBackgroundColor(backdrop());
}

KTAnimationView::KTAnimationView(const QRectF& frame, const QString& text) : kit::View(frame)
{
    setBackgroundColor(backdrop());
    // Picture i holds the first i characters, from none up to four, so anything past the fourth
    // character is not drawn. The list must be full before animationView() is called, which starts
    // the box on the last picture.
    for (int i = 0; i < kFrameCount; ++i)
        m_imageArray << viewToImageName(QStringLiteral("Loading%1").arg(i), text.left(i));
    addSubview(animationView());
}

KTAnimationView::~KTAnimationView()
{
    if (m_loopImageTimer)
        m_loopImageTimer->invalidate();
}

int KTAnimationView::frameCounter()
{
    return g_frameCounter;
}

kit::ImageView* KTAnimationView::animationView()
{
    if (!m_animationView) {
        m_animationView = new kit::ImageView(kanimationBGRect);
        m_animationView->setBackgroundColor(Qt::white);
        m_animationView->setCornerRadius(6);
        m_animationView->setClipsToBounds(true);
        m_animationView->setBorderWidth(1);
        m_animationView->setBorderColor(KTAlertView::themeColor());
        if (m_imageArray.size() == kFrameCount)
            m_animationView->setImage(m_imageArray.at(kFrameCount - 1));
        m_animationView->setCenter(center());
    }
    return m_animationView;
}

kit::Image KTAnimationView::viewToImageName(const QString& imageName, const QString& text)
{
    KTCommonResources::load();
    // The canvas is twice the 213 by 64 box in each direction. The icon covers 40 to 168 across
    // and the text 200 to 380.
    kit::ImageContext::begin(QSizeF(426, 128), false, 1);
    // A missing icon leaves its area empty; the text is drawn all the same.
    kit::Image::named(imageName).drawInRect(QRectF(40, 0, 128, 128));
    kit::Label label(QRectF(0, 0, 180, 128));
    label.setTextColor(kit::Color::gray());
    label.setFont(KTStyle::loadingTextFont());
    label.setTextAlignment(kit::TextAlignment::Left);
    label.setText(text);
    kit::ImageContext::renderWidget(&label, QPointF(200, 0));
    kit::Image picture = kit::ImageContext::image();
    kit::ImageContext::end();
    return picture;
}

void KTAnimationView::startAnimation()
{
    if (kit::Window* window = kit::Application::sharedApplication().keyWindow())
        window->addSubview(this);
    if (!m_loopImageTimer)
        m_loopImageTimer = kit::Timer::scheduled(
            kFrameInterval, true, [this] { loopImageView(); }, this);
}

void KTAnimationView::loopImageView()
{
    // The backdrop-only view has no pictures, and this check keeps it from reading an empty list.
    // The counter moves on all the same, so the next view starts wherever the last one stopped.
    if (g_frameCounter < m_imageArray.size())
        animationView()->setImage(m_imageArray.at(g_frameCounter));
    g_frameCounter = (g_frameCounter + 1) % kFrameCount;
}

void KTAnimationView::stopAnimation()
{
    removeFromSuperview();
}

void KTAnimationView::removeFromSuperview()
{
    kit::animate(0.4, [this] {
        if (m_animationView)
            m_animationView->setAlpha(0);
        if (m_loopImageTimer)
            m_loopImageTimer->invalidate();
        m_loopImageTimer.reset();
        kit::View::removeFromSuperview();
    });
}
