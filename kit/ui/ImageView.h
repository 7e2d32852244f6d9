#pragma once

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

#include <QList>
#include <memory>

namespace kit {

class Timer;

enum class ContentMode {
    ScaleToFill,
    ScaleAspectFit,
    ScaleAspectFill,
    Redraw,
    Center,
    Top,
    Bottom,
    Left,
    Right,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Where content of `contentSize` is drawn inside `bounds` for a content mode.
QRectF contentRect(ContentMode mode, const QSizeF& contentSize, const QRectF& bounds);

class ImageView : public View {
    Q_OBJECT
public:
    explicit ImageView(QWidget* parent = nullptr);
    explicit ImageView(const QRectF& frame, QWidget* parent = nullptr);
    explicit ImageView(const Image& image, QWidget* parent = nullptr);
    ~ImageView() override;

    Image image() const { return m_image; }
    void setImage(const Image& image);
    Image highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(const Image& image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // Frame animation: the images in turn over animationDuration (default 1/30 s each),
    // repeated animationRepeatCount times (0 = for ever), on the kit clock.
    QList<Image> animationImages() const { return m_frames; }
    void setAnimationImages(const QList<Image>& images);
    double animationDuration() const { return m_animationDuration; }
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    int animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(int count) { m_repeatCount = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    // The frame being shown while animating, -1 otherwise.
    int currentAnimationFrame() const { return m_frameIndex; }

    // Resizes to the image's size.
    void sizeToFit();
    QSize sizeHint() const override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    Image shownImage() const;

    Image m_image;
    Image m_highlightedImage;
    bool m_highlighted = false;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QList<Image> m_frames;
    double m_animationDuration = 0;
    int m_repeatCount = 0;
    int m_frameIndex = -1;
    int m_ticks = 0;
    std::shared_ptr<Timer> m_animation;
};

}  // namespace kit
