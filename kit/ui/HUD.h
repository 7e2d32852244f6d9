#pragma once

#include "kit/ui/View.h"

#include "kit/core/Clock.h"

namespace kit {

class ActivityIndicator;
class Label;

// A box with a spinning wheel and/or a text over a view. It covers the whole view and, unless
// its user interaction is turned off, takes the touches meant for what lies beneath.
class HUD : public View {
    Q_OBJECT
public:
    enum Mode { Indeterminate, Text };

    // Covers `view`'s bounds; add it to the view, then show().
    explicit HUD(QWidget* view);
    ~HUD() override;
    // Makes one, adds it to the view and shows it.
    static HUD* showHUDAddedTo(QWidget* view, bool animated);
    // Hides the newest HUD on the view; false when there is none.
    static bool hideHUDForView(QWidget* view, bool animated);
    static HUD* HUDForView(QWidget* view);

    void show(bool animated);
    void hide(bool animated);
    // Each HUD keeps its own pending hide; a later call replaces it.
    void hide(bool animated, double delay);
    bool isShowing() const { return m_showing; }

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    QString labelText() const;
    void setLabelText(const QString& text);
    QString detailsLabelText() const;
    void setDetailsLabelText(const QString& text);
    double margin() const { return m_margin; }
    void setMargin(double margin);
    double xOffset() const { return m_xOffset; }
    void setXOffset(double offset);
    double yOffset() const { return m_yOffset; }
    void setYOffset(double offset);
    bool removeFromSuperViewOnHide() const { return m_removeOnHide; }
    // When set, a hidden HUD also leaves its view and is deleted (hold it in a QPointer).
    void setRemoveFromSuperViewOnHide(bool remove) { m_removeOnHide = remove; }

    // The box, in the HUD's (= its view's) coordinates.
    QRectF boxFrame() const { return m_box; }
    void layoutSubviews() override;

signals:
    void hudWasHidden();

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void done();

    Mode m_mode = Indeterminate;
    double m_margin = 20;
    double m_xOffset = 0;
    double m_yOffset = 0;
    bool m_removeOnHide = false;
    bool m_showing = false;
    QRectF m_box;
    ActivityIndicator* m_indicator;
    Label* m_label;
    Label* m_details;
    Scheduler::Id m_pendingHide = 0;
};

}  // namespace kit
