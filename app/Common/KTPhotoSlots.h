#pragma once

#include <QString>
#include <QStringList>

class KTActionSheetDelegate;

// The rules of a row of photo slots (the composer's nine, the profile editor's four): what
// a tapped slot offers, and what the sheet's answer does to that slot as it is when the
// answer comes (a photo may have arrived or gone while the sheet showed). An empty slot
// offers the camera and the album. A photo offers "make main" (not in the first slot) and
// "delete" where the row names them; elsewhere a tap opens it. The screen keeps the photos,
// draws the slots and does the work, answering and hearing through Host. Nothing is kept
// between a tap and its answer: the screen keeps the tapped slot, so the rules are made
// where they are used.
class KTPhotoSlots {
public:
    enum class Entry {
        Empty,
        Photo,
        Other,  // a slot out of range, or a photo the row offers nothing for
    };
    class Host {
    public:
        virtual ~Host() = default;
        virtual int photoSlotCount() const = 0;
        virtual Entry photoSlotEntry(int slot) const = 0;
        virtual void takePhoto() = 0;
        // The album, for at most `room` photos (one or more).
        virtual void choosePhotos(int room) = 0;
        virtual void openPhoto(int) {}
        virtual void removePhoto(int) {}
        virtual void makeMainPhoto(int) {}
    };
    struct Texts {
        QString camera;
        QString album;
        QString makeMain;  // both empty: a photo opens
        QString remove;
    };

    KTPhotoSlots(Host& host, Texts texts) : m_host(host), m_texts(std::move(texts)) {}

    // The sheet's rows for `slot`, top to bottom; none where it offers nothing.
    QStringList sheetTitles(int slot) const;
    // A tap on `slot`: its sheet, answered to `delegate`, or its photo opened.
    void tap(int slot, KTActionSheetDelegate* delegate) const;
    // The sheet's answer for `slot` (1 is the row just above cancel). Where photos open,
    // every sheet is the source sheet.
    void answer(int slot, int buttonIndex) const;
    // The slots still empty.
    int room() const;

private:
    bool photosOpen() const { return m_texts.remove.isEmpty() && m_texts.makeMain.isEmpty(); }

    Host& m_host;
    Texts m_texts;
};
