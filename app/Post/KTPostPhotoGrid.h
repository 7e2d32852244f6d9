#pragma once

#include "kit/ui/Forward.h"

#include <QJsonArray>
#include <QObject>
#include <QPointF>
#include <array>

class KTMessageTableItem;

// A post's photos, nine buttons built into the card's white view: one photo alone as
// wide as the text and as high as its proportions (a tall one square); four in two rows
// of two; any other number in rows of three, nine at most. Each shows the rendition of
// its displayed size; a button left without a photo stops loading. A tap names the photo.
class KTPostPhotoGrid : public QObject {
    Q_OBJECT
public:
    explicit KTPostPhotoGrid(kit::View* parent);

    // The block's height with the gap under it, for a text `width` wide and grid photos
    // `side` square; 0 without photos.
    static double blockHeight(const KTMessageTableItem& item, double width, double side);
    // The rendition of a photo element at a displayed width: "<filepath>@<2 × width>w.jpg".
    static QString photoURL(const QJsonValue& photo, double displayedWidth);

    // Lays `photos` out from `origin`; `blockHeight` as blockHeight() gave it.
    void layout(const QJsonArray& photos, const QPointF& origin, double width, double side,
                double blockHeight);

    const std::array<kit::Button*, 9>& buttons() const { return m_buttons; }

signals:
    void photoTapped(int index);

private:
    void onClickPhoto(kit::Button* sender);

    std::array<kit::Button*, 9> m_buttons{};
};
