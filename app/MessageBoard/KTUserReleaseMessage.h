#pragma once

#include "MessageBoard/KTStandInScreen.h"

#include <QString>

// A user's posts page (stand-in until that page is built): it keeps whose posts it
// is for; no id means the signed-in user's own.
class KTUserReleaseMessage : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTUserReleaseMessage(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTUserReleaseMessage"); }

    QString userReleaseID() const { return m_userReleaseID; }
    void setUserReleaseID(const QString& id) { m_userReleaseID = id; }

private:
    QString m_userReleaseID;
};
