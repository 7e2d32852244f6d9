#pragma once

#include "Common/KTViewController.h"

// The "me" tab, the fourth tab's root (stand-in until the user centre is built): it
// pops its stack to its root when a forced new log-in asks.
class KTUserCenter : public KTViewController {
    Q_OBJECT
public:
    explicit KTUserCenter(QObject* parent = nullptr);
    QString className() const override { return QStringLiteral("KTUserCenter"); }

    // Whether the package rows show: once the hotspot reported a paid channel.
    static bool showsPackage();
};
