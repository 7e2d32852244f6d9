#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

#include <QFont>
#include <QPointer>

class KTAvatarPicker;

// "更换个人主页封面": a photo from the album, a new one from the camera, or the recommended
// picture. It keeps nothing: a picked photo is encoded and dropped, and the recommended
// picture only toggles its tick.
class KTAlterCoverController : public KTViewController {
    Q_OBJECT
public:
    enum Tag : int { kCameraButtonTag = 121011, kAlbumDialogTag = 145212, kCameraDialogTag = 145213 };

    explicit KTAlterCoverController(QObject* parent = nullptr);

    void viewDidLoad() override;
    void setNavigationItem();
    void onClickLeftButtonItem();
    void onclickLocalPhoto();
    void onclickCamera();
    void onclickCommendPciter(kit::Button* sender);
    // The text's width on one line in `font`.
    static double calculateWidthWithString(const QString& text, const QFont& font);

    kit::View* backGroundView() const { return m_backGroundView; }
    kit::Button* localPhotoButton() const { return m_localPhotoButton; }
    kit::Button* cameraButton() const { return m_cameraButton; }
    kit::Label* commendLabel() const { return m_commendLabel; }
    kit::Button* commendPicterButton() const { return m_commendPicterButton; }
    KTAvatarPicker* picker() const { return m_picker; }

private:
    void initSubviews();
    kit::Button* sourceButton(const QRectF& frame, const QString& title);

    QPointer<kit::View> m_backGroundView;
    QPointer<kit::Button> m_localPhotoButton;
    QPointer<kit::Button> m_cameraButton;
    QPointer<kit::Label> m_commendLabel;
    QPointer<kit::Button> m_commendPicterButton;
    KTAvatarPicker* m_picker = nullptr;
};
