#pragma once

#include "kit/ui/NavigationController.h"

// The navigation stack every screen of the app sits in: one look for all bars.
class KTNavigationController : public kit::NavigationController {
    Q_OBJECT
public:
    explicit KTNavigationController(kit::ViewController* rootViewController = nullptr,
                                    QObject* parent = nullptr);
    QString className() const override { return QStringLiteral("KTNavigationController"); }

    void viewDidLoad() override;
    // Sets the global bar appearance: white items and titles on "NavigationBarBG".
    void initSetting();
};
