#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Forward.h"

#include <QPointer>

// About us: the product picture with the installed version, the customer-service rows (a
// tap on the hot-line dials it) and the link to the service agreement.
class KTAboutWe : public KTViewController {
    Q_OBJECT
public:
    explicit KTAboutWe(QObject* parent = nullptr);

    kit::ImageView* middleView();
    kit::Label* versionLabel();
    kit::Button* phoneButtn() const { return m_phoneButtn; }
    kit::Button* weChatButton() const { return m_weChatButton; }
    kit::Button* exceptionsButton();
    kit::Button* severTimeButton() const { return m_severTimeButton; }

    void viewDidLoad() override;
    void onClickLeftButtonItem();
    void onClickCallPhone();
    void onClickException();

private:
    QPointer<kit::ImageView> m_middleView;
    QPointer<kit::Label> m_versionLabel;
    QPointer<kit::Button> m_phoneButtn;
    QPointer<kit::Button> m_weChatButton;
    QPointer<kit::Button> m_exceptionsButton;
    QPointer<kit::Button> m_severTimeButton;
};
