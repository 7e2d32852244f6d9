/*
 * Turns a tap on a photo slot into an action sheet or an opened photo, and the sheet's button into
 * a call on the Host. tap() and answer() each ask the Host what the slot holds, so the same button
 * can act differently if the slot changed in between. Neither keeps any state of its own.
 */
#include "Common/KTPhotoSlots.h"

#include "Common/KTDisplayAlert.h"

QStringList KTPhotoSlots::sheetTitles(int slot) const
{
    switch (m_host.photoSlotEntry(slot)) {
        case Entry::Empty:
            return {m_texts.camera, m_texts.album};
        case Entry::Photo:
            if (photosOpen())
                return {};
            return slot == 0 ? QStringList{m_texts.remove} : QStringList{m_texts.makeMain, m_texts.remove};
        case Entry::Other:
            break;
    }
    return {};
}

void KTPhotoSlots::tap(int slot, KTActionSheetDelegate* delegate) const
{
    if (photosOpen() && m_host.photoSlotEntry(slot) == Entry::Photo) {
        m_host.openPhoto(slot);
        return;
    }
    const QStringList titles = sheetTitles(slot);
    if (!titles.isEmpty())
        KTActionSheetWithOthersButtonTitles(titles, delegate);
}

void KTPhotoSlots::answer(int slot, int buttonIndex) const
{
    // Buttons count from the bottom row up: for {camera, album} 2 is the camera and 1 the album,
    // for {makeMain, remove} 1 removes and 2 makes main.
    const Entry entry = m_host.photoSlotEntry(slot);
    if (photosOpen() || entry == Entry::Empty) {
        if (buttonIndex == 2) {
            m_host.takePhoto();
        } else if (buttonIndex == 1) {
            // Counted at the answer, since slots may have filled while the sheet showed; a full
            // row opens no album.
            const int left = room();
            if (left > 0)
                m_host.choosePhotos(left);
        }
    } else if (entry == Entry::Photo) {
        if (buttonIndex == 1)
            m_host.removePhoto(slot);
        else if (buttonIndex == 2 && slot != 0)
            m_host.makeMainPhoto(slot);
    }
}

int KTPhotoSlots::room() const
{
    int empty = 0;
    for (int slot = 0; slot < m_host.photoSlotCount(); ++slot)
        empty += m_host.photoSlotEntry(slot) == Entry::Empty;
    return empty;
}
