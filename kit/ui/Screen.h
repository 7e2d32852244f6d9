#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>

// The phone's main screen. Its size is injectable (tests and the gallery pick one of the
// phone sizes); everything that lays out by screen width reads it from here.
namespace kit {

class Screen {
public:
    enum Idiom { Phone, Pad };

    static Screen& mainScreen();

    // The phone sizes the app is laid out for.
    static constexpr QSizeF kSize35{320, 480};
    static constexpr QSizeF kSize40{320, 568};
    static constexpr QSizeF kSize47{375, 667};
    static constexpr QSizeF kSize55{414, 736};

    QRectF bounds() const { return QRectF(QPointF(0, 0), m_size); }
    // Points to pixels: 3 on the 414-wide phone, 2 on the others unless set.
    double scale() const { return m_scale; }
    // The width of the current display mode in pixels (640 for 320 points at scale 2).
    double currentModeWidth() const { return m_size.width() * m_scale; }
    // The bounds less the 20-point status bar.
    QRectF applicationFrame() const;
    Idiom idiom() const { return m_idiom; }

    // Sets the size and the scale that goes with it; (0, 0) restores the default 320 × 568.
    void setSize(const QSizeF& size);
    void setScale(double scale) { m_scale = scale; }
    void setIdiom(Idiom idiom) { m_idiom = idiom; }
    // Back to 320 × 568 @2x, phone (tests).
    void reset();

    // Design lengths are given for a 320-point screen: s() = W / 320.
    static double s();
    // Screens up to 320 points wide are narrow and take the smaller font size a, the others b.
    static bool isNarrow();
    static double fontSize(double narrow, double wide);
    static QFont font(double narrow, double wide);

private:
    Screen();
    QSizeF m_size;
    double m_scale = 2;
    Idiom m_idiom = Phone;
};

}  // namespace kit
