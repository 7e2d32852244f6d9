#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "kit/ui/ImagePicker.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

// The road from a tap on an avatar to a picked and cropped photo, for every screen that
// sets one: a sheet offering the camera and the album, the picker with its crop step,
// and a dialog asking for access where the system refused it. The screen names the
// texts and tags and hears what happens; uploading is its own business.
class KTAvatarPicker : public QObject,
                       public KTActionSheetDelegate,
                       public KTAlertViewDelegate,
                       public kit::ImagePickerControllerDelegate {
    Q_OBJECT
public:
    struct Texts {
        QString camera;         // the sheet's upper button
        QString album;          // the sheet's button just above cancel
        QString noCamera;       // told when the machine has no camera
        QString albumRefused;   // the access dialog's text for the album
        QString cameraRefused;  // the access dialog's text for the camera
        QString dismiss;        // the dialog's cancel button
        QString openSettings;   // the dialog's confirm button (where settings can open)
        int sheetTag = 0;
        int accessDialogTag = 0;
        // The camera's dialog tag where it differs (0: the same), and whether the camera
        // asks for the album's access with the album's text, as the change-cover screen does.
        int cameraDialogTag = 0;
        bool cameraChecksAlbumAccess = false;

        // The personal page's photo screens (cover, profile editor): no sheet of their own,
        // and either picker asks for the album's access with the album's text.
        static Texts albumAccess(int albumDialogTag, int cameraDialogTag);
    };
    struct Handlers {
        std::function<void()> pickerOpens;   // a picker is about to cover the screen
        std::function<void()> pickerCloses;  // the picker went, with a photo or without
        std::function<void(const QImage&)> picked;
        std::function<void(const QString&)> notice;  // a short message for the screen to show
    };

    // `screen` presents the pickers and owns this object.
    KTAvatarPicker(kit::ViewController* screen, Texts texts, Handlers handlers);

    void showSheet();
    void pickFromAlbum(kit::ViewController* presenter);
    void pickFromCamera();

    // The photo as it is uploaded: never at camera resolution (the screen's pixel width
    // at most), JPEG at quality 0.5.
    static QByteArray uploadData(const QImage& photo);

    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;
    void imagePickerController(kit::ImagePicker* picker, const QVariantMap& info) override;
    void imagePickerControllerDidCancel(kit::ImagePicker* picker) override;

private:
    kit::ImagePicker* makePicker(kit::ImagePicker::SourceType source);
    void askForAccess(const QString& message, int tag);
    static void call(const std::function<void()>& f)
    {
        if (f)
            f();
    }

    QPointer<kit::ViewController> m_screen;
    Texts m_texts;
    Handlers m_handlers;
};
