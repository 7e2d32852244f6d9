#pragma once

#include "kit/ui/View.h"

// The web page's 2-point loading bar: it takes its tint colour as its colour.
class KTWebLoadingView : public kit::View {
    Q_OBJECT
public:
    using kit::View::View;
    void tintColorDidChange() override { setBackgroundColor(tintColor()); }
};
