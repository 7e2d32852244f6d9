#pragma once

#include "kit/image/ImageLoader.h"
#include "kit/ui/Forward.h"

#include <QString>

// The three shapes a post card takes (KTPostCard::Shape says which list draws which).
enum class KTPostShape { Board, Topic, Release };

// The measures the post card and its parts (KTPostAuthorRow, KTPostPhotoGrid, KTPostBar)
// lay out by, and the small builders they share. Lengths are in points; those that grow
// with the screen are multiples of S(), the screen's width over 320 (KTStyle::s()).
namespace KTPostLayout {

constexpr double kSexAndAgeWidth = 35;
constexpr double kSexAndAgeHeight = 18;
constexpr double kAttentionWidth = 60;
constexpr double kAttentionHeight = 26;
constexpr double kWebLinkHeight = 25;
constexpr double kSpaceBetweenImages = 5;
// The gap under the photos, and the Board card's inset.
constexpr double kBand = 8;
// Retry an address that failed before, and send the shared cookies.
constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;

double S();
// The width of the text and the photos, and a grid photo's side.
double contentWidth(KTPostShape shape);
double gridSide(KTPostShape shape);
// The top of the photos (the text under them): under the author row, or under the date
// and the topic line.
double bodyTop(KTPostShape shape, double comeFromHeight);

kit::Button* addButton(kit::View* parent);
// The author's sex and age badge (kSexAndAgeWidth by kSexAndAgeHeight): the age in small
// white type on the sex's colour, beside the sex's picture.
kit::Button* addSexAndAge(kit::View* parent);
// "1" a man, "2" a woman, anything else undisclosed.
void showSex(kit::Button* badge, const QString& sex);
// A short age gets a space ahead of it, to stand clear of the picture.
void showAge(kit::Button* badge, const QString& age);
// A hairline in the grey of the grouped lists.
kit::View* addLine(kit::View* parent);
// The topic a post came from: "來自 ＃<topic>", the first two characters grey, the rest blue.
void showTopic(kit::Button* button, const QString& topic);

}  // namespace KTPostLayout
