#pragma once

#include <QString>

// The app font's face, opened ahead of the first screen. Opening it (FreeType reading the
// tables of a CJK font's 65,535 glyphs) takes milliseconds, and Qt does it on the thread
// that first lays out text in the font, the start's own. Opened on the font thread
// instead, the face is handed over when Qt asks FreeType for that file and face: the
// program defines FreeType's FT_New_Face, which Qt calls, and passes every other request
// on to FreeType. The font thread also reads in the pages of the face's tables that text
// reads, so that the first screen's text does not wait for them.
namespace kit::FontFace {

// Sets memory aside for the opening, from the calling thread's heap: call on the starting
// thread, before the font thread begins.
void reserveMemory();

// Opens the face fontconfig matches to the family, on the calling thread, for the first
// request of another thread to open it. Does nothing once a face has been asked for.
void openAhead(const QString& family);

// Whether the face opened ahead went to a request (for tests).
bool handedOver();

}  // namespace kit::FontFace
