#pragma once

#include "kit/ui/SearchBar.h"

// The people lists' search bar: no grey background, and a flat white rounded field.
class EMSearchBar : public kit::SearchBar {
    Q_OBJECT
public:
    explicit EMSearchBar(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    // The first button directly under the bar gets the title; a bar without one is left as is.
    void setCancelButtonTitle(const QString& title);
};
