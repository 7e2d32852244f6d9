#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <QList>
#include <QPointer>
#include <QStringList>

// The profile editor's four photo slots: the main one on the left, three small ones
// stacked on the right. A slot shows a remote photo ("http://…"), the add image ("kong"),
// or a picture file of the app's own; it only draws, the editor decides what a tap does.
class KTEditMyInfoTabelHeaderView : public kit::View {
    Q_OBJECT
public:
    explicit KTEditMyInfoTabelHeaderView(const QRectF& frame, QWidget* parent = nullptr);

    kit::Button* iconButton0() const { return m_iconButtonArray.value(0); }
    kit::Button* iconButton1() const { return m_iconButtonArray.value(1); }
    kit::Button* iconButton2() const { return m_iconButtonArray.value(2); }
    kit::Button* iconButton3() const { return m_iconButtonArray.value(3); }
    const QList<kit::Button*>& iconButtonArray() const { return m_iconButtonArray; }
    kit::View* backgroundView() const { return m_backgroundView; }

    // The first fill from the record's photos: the add image while they load and in the
    // slots the list does not reach.
    void voluationToIconButtonWith(const QStringList& icons);
    // All four slots from the slot list, entry N for slot N.
    void refreshAllImageViewsWithIconURLArrayWithIconURLArray(const QStringList& entries);
    void button0_SetImageViewWithString(const QString& entry) { setSlot(0, entry); }
    void button1_SetImageViewWithString(const QString& entry) { setSlot(1, entry); }
    void button2_SetImageViewWithString(const QString& entry) { setSlot(2, entry); }
    void button3_SetImageViewWithString(const QString& entry) { setSlot(3, entry); }

    // Whether a slot entry names a picture file the header may read: only one inside the
    // app's Documents or tmp/avatars folder (entries come from the server).
    static bool isOwnPictureFile(const QString& path);

private:
    void initSubviews();
    void setSlot(int slot, const QString& entry);

    QPointer<kit::View> m_backgroundView;
    QList<kit::Button*> m_iconButtonArray;
};
