#pragma once

#include "kit/ui/AttributedText.h"
#include "kit/ui/Control.h"
#include "kit/ui/Image.h"

#include <QColor>
#include <QHash>
#include <optional>

namespace kit {

class Label;
class ImageView;

// A button: per-state title, title colour, image and background image, the image and the
// title side by side in the content area. A state with nothing set shows the normal one.
// Template images (and Automatic ones in the system types) show in the inherited tint colour.
// While highlighted or disabled, the image (and, while disabled, the background image) shows
// dimmed unless one is set for that state.
class Button : public Control {
    Q_OBJECT
public:
    enum ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

    explicit Button(QWidget* parent = nullptr);
    explicit Button(const QRectF& frame, QWidget* parent = nullptr);
    ~Button() override;
    static Button* buttonWithType(ButtonType type, QWidget* parent = nullptr);

    ButtonType buttonType() const { return m_type; }

    void setTitle(const QString& title, unsigned state = ControlStateNormal);
    QString titleForState(unsigned state) const;
    void setAttributedTitle(const AttributedText& title, unsigned state = ControlStateNormal);
    // The attributed title set for the state (or the normal one); empty when none was.
    AttributedText attributedTitleForState(unsigned state) const;
    void setTitleColor(const QColor& color, unsigned state = ControlStateNormal);
    QColor titleColorForState(unsigned state) const;
    void setImage(const Image& image, unsigned state = ControlStateNormal);
    Image imageForState(unsigned state) const;
    void setBackgroundImage(const Image& image, unsigned state = ControlStateNormal);
    Image backgroundImageForState(unsigned state) const;

    QString currentTitle() const { return titleForState(state()); }
    QColor currentTitleColor() const { return titleColorForState(state()); }
    Image currentImage() const { return imageForState(state()); }
    Image currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The title's label (font, line mode) and the image's view (content mode); both are
    // laid out by the button.
    Label* titleLabel() const { return m_titleLabel; }
    ImageView* imageView() const { return m_imageView; }

    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets& insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets& insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets& insets);

    bool showsTouchWhenHighlighted() const { return m_showsTouch; }
    void setShowsTouchWhenHighlighted(bool shows) { m_showsTouch = shows; }
    bool adjustsImageWhenHighlighted() const { return m_adjustsHighlighted; }
    void setAdjustsImageWhenHighlighted(bool adjusts);
    bool adjustsImageWhenDisabled() const { return m_adjustsDisabled; }
    void setAdjustsImageWhenDisabled(bool adjusts);

    QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();
    QSize sizeHint() const override;

    // Where the image and the title are placed in the bounds (also for tests).
    QRectF imageRectForContentRect(const QRectF& contentRect) const;
    QRectF titleRectForContentRect(const QRectF& contentRect) const;
    QRectF contentRectForBounds(const QRectF& bounds) const;

    void layoutSubviews() override;

protected:
    void stateDidChange() override;
    void tintColorDidChange() override;
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void paintEvent(QPaintEvent* event) override;

private:
    template <class V>
    static std::optional<V> lookup(const QHash<unsigned, V>& table, unsigned state);
    void refresh();
    // Puts the current image into the image view, in the tint colour when it is a template.
    void showImage();
    bool automaticImagesAreTemplates() const { return m_type != Custom; }
    QSizeF titleSize(double maxWidth) const;

    ButtonType m_type = Custom;
    QHash<unsigned, QString> m_titles;
    QHash<unsigned, AttributedText> m_attributedTitles;
    QHash<unsigned, QColor> m_titleColors;
    QHash<unsigned, Image> m_images;
    QHash<unsigned, Image> m_backgrounds;
    Label* m_titleLabel = nullptr;
    ImageView* m_imageView = nullptr;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    bool m_showsTouch = false;
    bool m_adjustsHighlighted = true;
    bool m_adjustsDisabled = true;
    // The tint the shown template image was made in; the effective tint also changes when
    // an ancestor is re-parented, which sends no notification.
    QColor m_shownTint;
};

}  // namespace kit
