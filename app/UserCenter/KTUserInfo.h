#pragma once

#include "Common/KTStandInScreen.h"

#include <QString>

// A user's personal page (stand-in until the profile is built): it keeps whose page it
// is; its back item pops it.
class KTUserInfo : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTUserInfo(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTUserInfo"); }

    QString UUID() const { return m_uuid; }
    void setUUID(const QString& uuid) { m_uuid = uuid; }

private:
    QString m_uuid;
};
