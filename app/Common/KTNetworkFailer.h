#pragma once

#include "Common/KTViewController.h"
#include "kit/ui/Label.h"

#include <QPointer>

// The network-failure page, pushed in place of an in-app web page when the opener's network
// gate says no. The opener sets its title; the page only says that the connection failed
// and has a back button.
class KTNetworkFailer : public KTViewController {
    Q_OBJECT
public:
    explicit KTNetworkFailer(QObject* parent = nullptr);

    void viewDidLoad() override;
    void setNavigationBar();
    void onClickLeftButtonItem();

    // "网络连接失败，请检查网络！", a third of the way down the screen.
    kit::Label* showNetworkFailer();

private:
    QPointer<kit::Label> m_showNetworkFailer;
};
