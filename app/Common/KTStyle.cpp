/*
 * Supplies the app's colours, fonts and screen measures through small functions that build their
 * value anew on each call and keep no state. Text sizes come in two ways: kit::Screen::font()
 * takes a size for screens 320 points wide and one for wider screens, while kit::Font gives one
 * fixed size on every width. The same value may stand under several names: (248, 248, 248) is
 * returned by five functions, and changing one leaves the others as they are.
 */
#include "Common/KTStyle.h"

#include "kit/ui/Color.h"
#include "kit/ui/Screen.h"

namespace KTStyle {

QColor profileMan()
{
    return kit::Color::rgb(89, 144, 229);
}

QColor profileWoman()
{
    return kit::Color::rgb(236, 127, 155);
}

QColor profileTint()
{
    return kit::Color::rgb(89, 183, 146);
}

QColor profileBar()
{
    return kit::Color::rgb(51, 52, 51);
}

QColor profileValueText()
{
    return kit::Color::rgb(59, 59, 59);
}

QColor textBoxBorderGrey()
{
    return kit::Color::rgb(248, 248, 248);
}

QColor interestOffered()
{
    return kit::Color::rgb(181, 181, 181);
}

QColor interestOfferedChosen()
{
    return kit::Color::rgb(229, 229, 229);
}

QColor interestChosen()
{
    return kit::Color::rgb(2, 142, 230);
}

QColor interestLine()
{
    return kit::Color::rgb(200, 199, 204);
}

QColor placeSelected()
{
    return kit::Color::rgb(248, 248, 248);
}

QColor signBorder()
{
    return kit::Color::rgb(234, 234, 234);
}

QColor coverGround()
{
    return kit::Color::rgb(0, 0, 255);
}

// Both sizes are 11, so this font does not grow on wider screens although it goes through the same
// helper as the growing ones.
QFont profileBoxFont()
{
    return kit::Screen::font(11, 11);
}

QColor green()
{
    return kit::Color::rgb(91, 194, 164);
}

QColor blue()
{
    return kit::Color::rgb(96, 163, 230);
}

QColor pink()
{
    return kit::Color::rgb(248, 149, 171);
}

QColor lineGrey()
{
    return kit::Color::rgb(220, 220, 220);
}

QColor cancelGrey()
{
    return kit::Color::rgb(182, 182, 182);
}

// A shade off lineGrey(), 220, 221, 222 against 220, 220, 220, so the two are not interchangeable.
QColor orderLineGrey()
{
    return kit::Color::rgb(220, 221, 222);
}

QColor paleLineGrey()
{
    return kit::Color::rgb(240, 240, 240);
}

QColor orange()
{
    return kit::Color::rgb(253, 120, 60);
}

QColor lightOrange()
{
    return kit::Color::rgb(239, 195, 129);
}

QColor peach()
{
    return kit::Color::rgb(253, 231, 219);
}

QColor teal()
{
    return kit::Color::rgb(32, 137, 146);
}

QColor loadingGreen()
{
    return kit::Color::rgb(112, 179, 107);
}

QColor nameGrey()
{
    return kit::Color::rgb(57, 57, 57);
}

QColor detailGrey()
{
    return kit::Color::rgb(185, 185, 185);
}

QColor rowLineGrey()
{
    return kit::Color::rgb(237, 237, 237);
}

QFont titleFont()
{
    return kit::Screen::font(18, 19);
}

QFont fieldFont()
{
    return kit::Screen::font(17, 18);
}

QFont bodyFont()
{
    return kit::Screen::font(16, 17);
}

QFont secondaryFont()
{
    return kit::Screen::font(15, 16);
}

QFont captionFont()
{
    return kit::Screen::font(13, 14);
}

QFont detailFont()
{
    return kit::Screen::font(14, 15);
}

QFont smallButtonFont()
{
    return kit::Screen::font(12, 13);
}

QFont headlineFont()
{
    return kit::Screen::font(25, 26);
}

// Has the same sizes as secondaryFont() but is a separate function, so the people lists can change
// without the forms.
QFont nameFont()
{
    return kit::Screen::font(15, 16);
}

QFont smallFont()
{
    return kit::Screen::font(12, 13);
}

QFont indexFont()
{
    return kit::Screen::font(11, 12);
}

}  // namespace KTStyle

#include "kit/ui/Font.h"

namespace KTStyle {

QColor alertDim()
{
    // The grey level comes first and then the opacity, both from 0 to 1: a middle grey at half
    // strength, so the screen below shows through.
    return kit::Color::white(0.5, 0.5);
}

QColor sheetDim()
{
    return kit::Color::white(0.2, 0.6);
}

QColor sheetBackground()
{
    return kit::Color::white(0.95);
}

QColor loadingBoxBackground()
{
    return kit::Color::white(0.667, 0.8);
}

QFont loadingTextFont()
{
    return kit::Font::systemFontOfSize(34);
}

QColor translucentCover()
{
    return kit::Color::white(0.5, 0.8);
}

QColor backgroundGrey()
{
    return kit::Color::rgb(248, 248, 248);
}

QColor filterDim()
{
    // Channels run from 0 to 255 but the opacity from 0 to 1, so this is black at 30 per cent.
    return kit::Color::rgb(0, 0, 0, 0.3);
}

QColor filterChoiceGreen()
{
    return kit::Color::rgb(0, 255, 0);
}

QColor filterLineGrey()
{
    return kit::Color::rgb(185, 185, 185);
}

QColor networkWarningPink()
{
    // Channels run from 0 to 1 here. The divisor is written 255.0 because 199 / 255 in integers
    // would be 0, which would turn the pink (1, 0.78, 0.78) into pure red.
    return kit::Color::fromRGBA(1, 199 / 255.0, 199 / 255.0, 0.5);
}

QColor alternateRowGrey()
{
    return kit::Color::rgb(246, 246, 246);
}

QColor cellLineGrey()
{
    return kit::Color::rgb(207, 210, 213, 0.7);
}

QColor remarkBackground()
{
    return kit::Color::white(0.3, 0.5);
}

QColor searchBarGrey()
{
    return kit::Color::fromRGBA(0.747, 0.756, 0.751, 1);
}

QColor sectionHeaderGrey()
{
    return kit::Color::fromRGBA(0.88, 0.88, 0.88, 1);
}

QColor rowTitleText()
{
    return kit::Color::rgb(59, 59, 59);
}

QColor contentGrey()
{
    return kit::Color::rgb(111, 111, 111);
}

QColor timeGrey()
{
    return kit::Color::rgb(181, 181, 181);
}

QColor nickBlack()
{
    return kit::Color::rgb(30, 34, 33);
}

QColor helpLinkBlue()
{
    return kit::Color::rgb(70, 154, 239);
}

QColor draftStatusRed()
{
    return kit::Color::rgb(234, 101, 115);
}

QColor avatarRing()
{
    return kit::Color::white(1, 0.6);
}

QFont tabTitleFont()
{
    return kit::Font::systemFontOfSize(kTabTitleSize);
}

QFont boldBodyFont()
{
    // Works on a copy, so bodyFont() itself stays regular, and the bold text follows any change of
    // its sizes.
    QFont bold = bodyFont();
    bold.setBold(true);
    return bold;
}

QFont boldSecondaryFont()
{
    QFont bold = secondaryFont();
    bold.setBold(true);
    return bold;
}

QFont officialTitleFont()
{
    return kit::Screen::font(17, 18);
}

QFont officialTextFont()
{
    return kit::Screen::font(15, 16);
}

QFont filterTitleFont()
{
    return kit::Screen::font(19, 20);
}

QFont nearbyTitleFont()
{
    return kit::Screen::font(21, 22);
}

QFont chatListNoticeFont()
{
    return kit::Font::systemFontOfSize(15);
}

QFont chatListTimeFont()
{
    return kit::Screen::font(9, 10);
}

QFont chatListBadgeFont()
{
    return kit::Screen::font(10, 11);
}

QFont unreadBadgeFont(int unread)
{
    // The test for 9 and for 99 upwards comes first; without it 9 would fall through to 12 points.
    // So 8 gives 13, 9 gives 10, 10 and 98 give 12, and 99 gives 10. Zero or a negative count
    // lands in the 13-point branch.
    return kit::Font::systemFontOfSize(unread == 9 || unread >= 99 ? 10 : unread < 9 ? 13 : 12);
}

QFont remarkFont()
{
    return kit::Font::systemFontOfSize(10);
}

QFont recommendNameFont()
{
    // The weight is part of the face's name, so no setBold() is needed as in boldBodyFont().
    return kit::Font::fontWithName(QStringLiteral("Helvetica-Bold"), 15);
}

QFont feedbackFont()
{
    return kit::Font::systemFontOfSize(15);
}

}  // namespace KTStyle

namespace KTStyle {

QColor chatGrey()
{
    return kit::Color::gray();
}

QColor chatLinkBlue()
{
    return kit::Color::rgb(0, 0, 255);
}

QColor chatRecordRing()
{
    return kit::Color::rgb(185, 185, 185);
}

QColor chatInputRing()
{
    return kit::Color::white(0.8);
}

QColor chatPanelGrey()
{
    return kit::Color::lightGray();
}

QColor chatMorePanelBackground()
{
    return kit::Color::rgb(240, 242, 247);
}

QColor chatCancelRed()
{
    return kit::Color::red();
}

QColor chatBackground()
{
    return kit::Color::rgb(248, 248, 248);
}

QColor chatSendTeal()
{
    return kit::Color::rgb(32, 134, 158);
}

QFont chatTextFont()
{
    return kit::Font::systemFontOfSize(14);
}

QFont chatNameFont()
{
    return kit::Font::systemFontOfSize(12);
}

QFont chatVoiceTimeFont()
{
    return kit::Font::boldSystemFontOfSize(14);
}

QFont chatAddressFont()
{
    return kit::Font::systemFontOfSize(10);
}

QFont chatHintFont()
{
    return kit::Font::systemFontOfSize(13);
}

QFont chatButtonFont()
{
    return kit::Font::systemFontOfSize(15);
}

QFont chatInputFont()
{
    return kit::Font::systemFontOfSize(16);
}

QFont chatEmojiFont()
{
    // The face is named outright rather than left to the system font, so the look of the keys
    // depends on that font being installed.
    return kit::Font::fontWithName(QStringLiteral("AppleColorEmoji"), 29);
}

}  // namespace KTStyle

namespace KTStyle {

QColor callButtonRed()
{
    return kit::Color::rgb(191, 48, 49);
}

QFont callStatusFont()
{
    return kit::Font::systemFontOfSize(15);
}

QFont callTimeFont()
{
    return kit::Font::systemFontOfSize(12);
}

QFont callNameFont()
{
    return kit::Font::systemFontOfSize(14);
}

QFont callControlFont()
{
    return kit::Font::systemFontOfSize(13);
}

}  // namespace KTStyle

namespace KTStyle {

// Read from the main screen at each call and not kept here, so a caller that stores the result
// must refresh it itself.
double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

double H()
{
    return kit::Screen::mainScreen().bounds().height();
}

// On a screen 375 points wide this is 375 / 320, about 1.17, so a length of 100 becomes about 117.
double s()
{
    return kit::Screen::s();
}

QFont largeTitleFont()
{
    return kit::Screen::font(19, 20);
}

QFont sectionFont()
{
    return kit::Screen::font(20, 21);
}

QFont orderTitleFont()
{
    return kit::Font::systemFontOfSize(17);
}

// Forwards to the overload that takes a size, so both build the font in one place and 15 is just
// the default.
QFont orderStateFont()
{
    return orderStateFont(15);
}

// The size is passed on unchecked, so the caller must give a positive one.
QFont orderStateFont(double size)
{
    return kit::Font::systemFontOfSize(size);
}

QFont orderTargetFont()
{
    return kit::Font::systemFontOfSize(14);
}

QFont orderDescriptionFont()
{
    return kit::Font::systemFontOfSize(12);
}

QFont addressHeaderFont()
{
    return kit::Font::systemFontOfSize(20);
}

QColor commentPanel()
{
    return kit::Color::rgb(248, 248, 248);
}

QColor topicSubtitleGrey()
{
    return kit::Color::rgb(170, 170, 170);
}

QColor postsPageAvatarRing()
{
    // This QColor constructor takes an opacity from 0 to 255, unlike the kit's helpers: 0.28 * 255
    // is 71.4, which int() cuts to 71.
    return QColor(255, 255, 255, int(0.28 * 255));
}

QColor newCommentDot()
{
    return QColor(Qt::red);
}

QColor topicBannerFrost()
{
    // Half opacity over the dark grey keeps the banner picture visible through the frost.
    return kit::Color::withAlpha(kit::Color::darkGray(), 0.5);
}

}  // namespace KTStyle
