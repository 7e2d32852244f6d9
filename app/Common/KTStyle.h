#pragma once

#include <QColor>
#include <QFont>

// The app's one look: its colours, its text sizes and the heights every screen lays
// out around. Screens take these instead of writing the values again.
namespace KTStyle {

// --- colours ---
// The brand green: cursors, selected tab titles, page dots, highlighted words, the
// dialogs' confirm buttons.
QColor green();
// Links and the second action of a screen ("忘记密码?", the code button); men.
QColor blue();
// Women.
QColor pink();
// Field borders and the separator lines between rows.
QColor lineGrey();
// A dialog's cancel button.
QColor cancelGrey();
// A person's name in the people lists.
QColor nameGrey();
// Second lines, times and hints of the people lists.
QColor detailGrey();
// The one-point lines under the people lists' rows, and their letter headers.
QColor rowLineGrey();
// The shop: separators of the order views, and the paler ones of the package header and
// the address pop-up; the orange of a friend's number and of an amount paid.
QColor orderLineGrey();
QColor paleLineGrey();
QColor orange();
// The board's official badge, and the age badge of a poster whose sex is not given.
QColor lightOrange();
// The hotspot status bar over the board.
QColor peach();
// The guide's start button.
QColor teal();
// A web page's loading bar where the window sets no tint.
QColor loadingGreen();

// The profile: a man's and a woman's photo ring, the personal page's bar tint and bottom
// bar, and the values of its rows.
QColor profileMan();
QColor profileWoman();
QColor profileTint();
QColor profileBar();
QColor profileValueText();
// The interests' tags: an offered one's title, an offered one already chosen, a chosen
// one's fill; the line over the offered batch.
QColor interestOffered();
QColor interestOfferedChosen();
QColor interestChosen();
QColor interestLine();
// The chosen row of a place list, the border of the signature's field, and the ground of
// the recommended cover under its picture.
QColor placeSelected();
QColor signBorder();
QColor coverGround();
QFont profileBoxFont();  // 11: the distance and time over the personal page's cover
// The completeness badge of the profile editor, from a full profile (100 per cent) through
// 80, 60, 40 and 1 down to an empty one. Plain values here: the profile record that
// picks them is also built where the kit's screen and fonts are not (the fuzz targets).
inline constexpr QColor kCompletenessFull{100, 158, 217};
inline constexpr QColor kCompletenessFrom80{126, 132, 249};
inline constexpr QColor kCompletenessFrom60{207, 126, 249};
inline constexpr QColor kCompletenessFrom40{249, 126, 193};
inline constexpr QColor kCompletenessStarted{249, 143, 126};
inline constexpr QColor kCompletenessEmpty{239, 180, 76};

// The composer's text box border.
QColor textBoxBorderGrey();

// --- text, one point larger on screens wider than 320 points ---
QFont titleFont();        // 18/19: dialog and bar titles, a screen's main button
QFont fieldFont();        // 17/18: text fields, dialog buttons, the code button
QFont bodyFont();         // 16/17: dialog texts, row labels, bar items
QFont secondaryFont();    // 15/16: values in a form's rows
QFont captionFont();      // 13/14: notes under a field, a post's time and place
QFont detailFont();       // 14/15: the detail lines of an order, the counts on a post's buttons
QFont smallButtonFont();  // 12/13: small buttons in rows, a poster's age and official badges
QFont headlineFont();     // 25/26: the log-in screen's greeting
QFont nameFont();         // 15/16: a person's name in the people lists
QFont smallFont();        // 12/13: second lines and badges of the people lists
QFont indexFont();        // 11/12: the letters of an index strip
// The tab bar's titles (fixed).
inline constexpr double kTabTitleSize = 12;

// --- heights ---
inline constexpr double kStatusBarHeight = 20;
inline constexpr double kNavigationBarHeight = 44;
// What the status bar and the navigation bar take from the top of a screen.
inline constexpr double kTopBarsHeight = kStatusBarHeight + kNavigationBarHeight;
inline constexpr double kTabBarHeight = 49;
// The keyboard a field must stay above.
inline constexpr double kKeyboardHeight = 216;

}  // namespace KTStyle

// --- the shared views, the chat lists and the user centre's lists ---
namespace KTStyle {

// The dimmed window behind a notice box and the shop's address pop-up.
QColor alertDim();
// The dimmed window behind the action sheet and the date picker.
QColor sheetDim();
// The grey between an action sheet's buttons.
QColor sheetBackground();
// The loading view's box, and the text typed out in its pictures (drawn at 180 × 128).
QColor loadingBoxBackground();
QFont loadingTextFont();  // 34
// The window cover under a search's results and the shop's choice of payment.
QColor translucentCover();
// The pale grey behind cards and lists: the official notices.
QColor backgroundGrey();
// The people filter: its dimmed window, its choice buttons and the line under its title.
QColor filterDim();
QColor filterChoiceGreen();
QColor filterLineGrey();
// The chat tab's warning row while the connection is down, and every other search result.
QColor networkWarningPink();
QColor alternateRowGrey();
// The line under the people lists' base cells.
QColor cellLineGrey();
// The remark over a picture (the chat's contact pictures).
QColor remarkBackground();
// The chat lists' search bar and the contact picker's section headers.
QColor searchBarGrey();
QColor sectionHeaderGrey();
// The help, favourites and drafts rows: titles, texts, times, names, links and states.
QColor rowTitleText();
QColor contentGrey();
QColor timeGrey();
QColor nickBlack();
QColor helpLinkBlue();
QColor draftStatusRed();
// The ring round the user centre's avatar.
QColor avatarRing();

QFont tabTitleFont();               // the tab bar's titles (kTabTitleSize)
QFont boldBodyFont();               // bold 16/17: the pickers' "完成"
QFont boldSecondaryFont();          // bold 15/16: a topic introduction's participants heading
QFont officialTitleFont();          // 17/18: an official notice's title
QFont officialTextFont();           // 15/16: an official notice's time, text and "立即查看"
QFont filterTitleFont();            // 19/20: the people filter's title
QFont nearbyTitleFont();            // 21/22: the nearby list's bar title
QFont chatListNoticeFont();         // 15: the chat tab's warning row
QFont chatListTimeFont();           // 9/10: a conversation's time
QFont chatListBadgeFont();          // 10/11: the unread badge before a count is set
QFont unreadBadgeFont(int unread);  // 13 up to 8, 12 from 10 to 98, 10 for 9 and from 99
QFont remarkFont();                 // 10: the remark over a picture
QFont recommendNameFont();          // "Helvetica-Bold" 15: a recommended app's name
QFont feedbackFont();               // 15: the feedback text

}  // namespace KTStyle

// --- the chat views (fixed sizes: the conversation keeps its look on every width) ---
namespace KTStyle {

// Names and times of the message rows, the voice bubble's seconds.
QColor chatGrey();
// Links in text bubbles.
QColor chatLinkBlue();
// The hold-to-talk button's ring.
QColor chatRecordRing();
// The input's ring.
QColor chatInputRing();
// The panels below the toolbar's strip before they are shown, and the record overlay.
QColor chatPanelGrey();
// The more panel of a conversation.
QColor chatMorePanelBackground();
// The overlay's hint while a release would cancel.
QColor chatCancelRed();
// Behind a conversation's rows.
QColor chatBackground();
// The location screen's send button.
QColor chatSendTeal();
QFont chatTextFont();       // 14: text bubbles, the time rows
QFont chatNameFont();       // 12: a sender's name, the read mark
QFont chatVoiceTimeFont();  // bold 14: a voice message's seconds
QFont chatAddressFont();    // 10: a location's address
QFont chatHintFont();       // 13: the record overlay's hint
QFont chatButtonFont();     // 15: the hold-to-talk title
QFont chatInputFont();      // 16: the input
QFont chatEmojiFont();      // "AppleColorEmoji" 29: the emoji panel's keys

}  // namespace KTStyle

// --- the call screen ---
namespace KTStyle {

QColor callButtonRed();   // reject, answer and hang up
QFont callStatusFont();   // 15: the call's state
QFont callTimeFont();     // 12: the call's time
QFont callNameFont();     // 14: the peer's name
QFont callControlFont();  // 13: the mute and loudspeaker labels

}  // namespace KTStyle

// --- the user centre's and the shop's measures and texts ---
namespace KTStyle {

// The main screen's width and height in points, and the width over 320 points (what a
// length given for the narrow screen is multiplied by).
double W();
double H();
double s();
QFont largeTitleFont();  // 19/20: a draft's time, a phone recharge's amounts
QFont sectionFont();     // 20/21: the headings of the service agreement
// The shop's fixed sizes (its lists keep them on every width).
QFont orderTitleFont();        // 17: an order's name and number in "我的订单"
QFont orderStateFont();        // 15: an order's state, the service line under the orders
QFont orderTargetFont();       // 14: the line telling whom an order is for
QFont orderDescriptionFont();  // 12: the package's description on the order form
QFont addressHeaderFont();     // 20: the headings of the address pop-up
// An order's state at a smaller size, where its two lines must fit its band.
QFont orderStateFont(double size);

}  // namespace KTStyle

// --- the community's posts and comments ---
namespace KTStyle {

// The pale panel of a post's comments: their rows, the likers, the count header; and the
// empty posts page.
QColor commentPanel();
// A topic banner's second line.
QColor topicSubtitleGrey();
// The ring round the avatar on a user's posts page.
QColor postsPageAvatarRing();
// The dot of new comments on the board's bar button.
QColor newCommentDot();
// The frost over a topic's banner picture.
QColor topicBannerFrost();

}  // namespace KTStyle
