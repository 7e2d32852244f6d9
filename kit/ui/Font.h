#pragma once

#include <QFont>
#include <QString>

// Fonts are Qt fonts sized in pixels (1 point = 1 logical pixel). The app font family
// is a CJK one, since nearly every text the app shows is Chinese.
namespace kit {

class Font {
public:
    static QString familyName();  // "Noto Sans CJK SC"
    static QFont systemFontOfSize(double size);
    static QFont boldSystemFontOfSize(double size);
    // Named fonts: a "-Bold" suffix gives the bold weight; the face itself is always the
    // app font, the only one we ship, except "AppleColorEmoji", which is Noto Color Emoji.
    static QFont fontWithName(const QString& name, double size);
    // The font's size in points (its pixel size).
    static double pointSize(const QFont& font);
    // Distance between baselines of two lines of text in this font.
    static double lineHeight(const QFont& font);

    // Reads the system's font configuration on a thread of its own, while the program
    // starts (call once, first thing); the first text laid out then finds it read.
    static void prepareSystemFonts();
    // Once the application object exists and the program goes on to run: the same thread,
    // its reading done, fills Qt's list of the system's fonts too (Qt guards that list
    // with a lock of its own, which the first text laid out waits for), and then opens
    // the app font's face for the first text (kit/ui/FontFace.h).
    static void prepareFontList();
    // Waits for the list to be filled: call before the first screen lays out text, and
    // before the application object goes.
    static void finishPreparingSystemFonts();
    // Makes the system font's family the application's default, at Qt's default size
    // (call once the application object exists): text with no font of its own (a
    // footer's title, a text field before its font is set) is in the system font, as on
    // the phone, and the first screen resolves one family, not two.
    static void useSystemFamilyByDefault();
};

}  // namespace kit
