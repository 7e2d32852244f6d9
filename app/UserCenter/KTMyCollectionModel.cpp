/*
 * Works out a post's row sizes from the screen width and its text, afresh on each call, so the
 * results follow the record's current fields.
 */
#include "UserCenter/KTMyCollectionModel.h"

#include "Common/KTStyle.h"
#include "kit/ui/TextMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

using KTStyle::W;

}  // namespace

double KTMyCollectionModel::pictureSide()
{
    return (W() - 20) / 5;
}

float KTMyCollectionModel::picterButtonHeight() const
{
    return attachment.isEmpty() ? 0 : float(pictureSide());
}

float KTMyCollectionModel::textHeight() const
{
    const double P = pictureSide();
    const double width = avatorUrl.isNull() ? W() - 20 : W() - 20 - P;
    const double height = kit::TextMetrics::boundingRect(content, KTStyle::bodyFont(), width).height();
    return float(std::min(height, P));
}

float KTMyCollectionModel::cellHeight() const
{
    const float picture = picterButtonHeight();
    // At width 320 a post with a picture gets 60 + 50 = 110; without one, a text 20 high gives 70.
    return (picture != 0 ? picture : textHeight()) + float(50 * W() / 320);
}
