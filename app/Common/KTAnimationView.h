#pragma once

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPointer>
#include <memory>

namespace kit {
class Timer;
}

// The loading view: dims the key window and types out a short text ("正在上传") in a small
// box, one more character every 0.5 s, from five prepared pictures.
class KTAnimationView : public kit::View {
    Q_OBJECT
public:
    // A loading view over the whole screen. With an owner, the view goes when the owner
    // does (the screen that shows it); without one, the caller deletes it.
    static KTAnimationView* animationViewWithText(const QString& text, QObject* owner = nullptr);

    // Only the backdrop: no pictures, no box.
    explicit KTAnimationView(const QRectF& frame, QWidget* parent = nullptr);
    KTAnimationView(const QRectF& frame, const QString& text);
    ~KTAnimationView() override;

    // Puts the view on the key window and starts the picture timer (once).
    void startAnimation();
    void stopAnimation();
    // Leaves the window at once and stops the timer; the box fades inside an animation that
    // is no longer seen.
    void removeFromSuperview() override;

    kit::ImageView* animationView();
    QList<kit::Image>& imageArray() { return m_imageArray; }
    bool isAnimating() const { return m_loopImageTimer != nullptr; }

    // One picture: the named icon and the text on a 426 × 128 canvas at scale 1.
    static kit::Image viewToImageName(const QString& imageName, const QString& text);
    // The process-wide picture counter (shared by every loading view, never reset).
    static int frameCounter();

private:
    void loopImageView();

    QPointer<kit::ImageView> m_animationView;
    QList<kit::Image> m_imageArray;
    std::shared_ptr<kit::Timer> m_loopImageTimer;
};
