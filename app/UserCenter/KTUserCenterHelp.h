#pragma once

#include "Common/KTStandInScreen.h"

// The help list of the user centre (stand-in until the user centre builds it): its back
// item pops it.
class KTUserCenterHelp : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTUserCenterHelp(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTUserCenterHelp"); }
};
