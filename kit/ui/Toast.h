#pragma once

#include "kit/ui/View.h"

namespace kit {

class Label;

// A short message in a dark box at the bottom of a view. It takes no touches and goes
// away by itself.
class Toast : public View {
    Q_OBJECT
public:
    static constexpr double kDuration = 2.0;
    static constexpr double kBottomMargin = 10;

    // Shows `text` on `view` for `duration` seconds. The toast deletes itself when done;
    // hold it through a QPointer if at all. A text with nothing to read shows no toast
    // (null).
    static Toast* show(QWidget* view, const QString& text, double duration = kDuration);

    QString text() const;

private:
    Toast(QWidget* view, const QString& text);
    Label* m_label;
};

}  // namespace kit
