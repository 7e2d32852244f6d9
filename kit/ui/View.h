#pragma once

#include "kit/ui/Responder.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QWidget>

// Base of every kit view: a QWidget placed by an absolute frame in points (1 point =
// 1 logical pixel, no Qt layouts), with the platform's tag, background colour, alpha,
// layer styling and a place in the responder chain.
namespace kit {

// Insets in the platform's order: top, left, bottom, right.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
    QRectF inset(const QRectF& r) const { return r.adjusted(left, top, -right, -bottom); }
};

class View : public QWidget, public Responder {
    Q_OBJECT
public:
    // A flexible margin alone takes the whole change of the superview's size on its side.
    enum Autoresizing {
        None = 0,
        FlexibleLeftMargin = 1 << 0,
        FlexibleWidth = 1 << 1,
        FlexibleRightMargin = 1 << 2,
        FlexibleTopMargin = 1 << 3,
        FlexibleHeight = 1 << 4,
        FlexibleBottomMargin = 1 << 5,
    };

    explicit View(QWidget* parent = nullptr);
    explicit View(const QRectF& frame, QWidget* parent = nullptr);
    ~View() override;

    // Geometry in points, relative to the superview; kept as doubles, placed rounded.
    QRectF frame() const { return m_frame; }
    virtual void setFrame(const QRectF& frame);
    QRectF bounds() const { return QRectF(QPointF(0, 0), m_frame.size()); }
    QPointF center() const { return m_frame.center(); }
    void setCenter(const QPointF& c);

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);

    // What is on screen while an animation moves the frame or alpha towards frame()/alpha().
    QRectF presentationFrame() const { return m_shownFrame; }
    double presentationAlpha() const { return m_shownAlpha; }

    // transform = scale(s) about the centre; shown by scaling the placed frame (content is
    // laid out again rather than magnified, which is what the pop animations need).
    double transformScale() const { return m_scale; }
    void setTransformScale(double scale);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

    int tag() const;
    void setTag(int tag);
    // Searches this view and its own subtree only: dialogs live on the window, and
    // tags collide across scopes.
    QWidget* viewWithTag(int tag) const;

    virtual void addSubview(QWidget* view);
    virtual void removeFromSuperview();
    QWidget* superview() const { return parentWidget(); }
    // The direct subviews of one kind, back to front.
    template <class T>
    QList<T*> subviews() const
    {
        QList<T*> out;
        for (QObject* child : children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (auto* v = dynamic_cast<T*>(child); v && w && !w->isWindow())
                out.append(v);
        }
        return out;
    }

    // A view that takes no touches passes them to what lies beneath, with its subviews; so
    // does a view with an alpha below 0.01.
    bool userInteractionEnabled() const { return m_interaction; }
    void setUserInteractionEnabled(bool enabled);

    // Inherited from the superview unless set; views that draw in it repaint on change.
    QColor tintColor() const;
    void setTintColor(const QColor& color);
    virtual void tintColorDidChange() { update(); }

    // Takes the keyboard focus away from this view or a subview; answers whether it did.
    bool endEditing(bool force);

    // A mask of any shape (e.g. a rounded rect with chosen corners) in the view's own
    // coordinates; an empty path removes it.
    void setMaskPath(const QPainterPath& path);

    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips)
    {
        m_clips = clips;
        update();
        updateOutset();
    }

    // The platform draws subviews that stand out of a view that does not clip; a widget
    // cannot draw outside its rectangle. A view that lets its subviews stand out reaches
    // as far beyond its edges as they do: its own drawing stays within its bounds, and
    // beyond them a touch lands only on those subviews.
    bool drawsSubviewsOutsideBounds() const { return m_spills; }
    void setDrawsSubviewsOutsideBounds(bool on);
    // How far the widget reaches beyond the frame on each side. Subview frames stay in
    // bounds coordinates; Qt's own positions and mappings for this view are in the widget's,
    // offset by the top and left outset.
    EdgeInsets outset() const { return m_outset; }

    int autoresizingMask() const { return m_autoresizing; }
    void setAutoresizingMask(int mask) { m_autoresizing = mask; }

    // Layer styling, painted by the view itself.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor& c);
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks);

    void setNeedsDisplay() { update(); }
    void setNeedsLayout();
    void layoutIfNeeded();
    // Called after the frame changes and on setNeedsLayout; subclasses place subviews here.
    virtual void layoutSubviews() {}

    QObject* nextResponder() const override;

protected:
    bool event(QEvent* event) override;
    void childEvent(QChildEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Subclasses draw their content here; the background and border are done already.
    virtual void drawRect(QPainter& painter, const QRectF& rect);

private:
    void applyGeometry();
    void applyMask();
    void updateOutset();
    void setOutset(const EdgeInsets& outset);
    bool masksSelf() const;
    void showAlpha(double alpha);
    void applyInteraction();
    void notifyTintChange();

    QRectF m_frame;
    QRectF m_shownFrame;
    double m_alpha = 1.0;
    double m_shownAlpha = 1.0;
    double m_scale = 1.0;
    double m_shownScale = 1.0;
    QColor m_background = Qt::transparent;
    QColor m_borderColor = Qt::black;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    bool m_masksToBounds = false;
    bool m_clips = false;
    bool m_spills = false;
    bool m_updatingOutset = false;
    EdgeInsets m_outset;
    QPointF m_superOrigin;  // the superview's outset this view was placed with
    bool m_layoutPending = false;
    int m_autoresizing = None;
    bool m_interaction = true;
    QColor m_tint;
    QPainterPath m_maskPath;
};

// Tag helpers for any widget (kit views and plain Qt widgets alike).
int tagOf(const QWidget* widget);
void setTagOf(QWidget* widget, int tag);
QWidget* viewWithTag(const QWidget* root, int tag);

}  // namespace kit
