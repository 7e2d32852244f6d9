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
    // YES leaves out the follow and chat bar (kept; the stand-in draws no bar).
    bool isNotAllowChat() const { return m_isNotAllowChat; }
    void setIsNotAllowChat(bool notAllowed) { m_isNotAllowChat = notAllowed; }

private:
    QString m_uuid;
    bool m_isNotAllowChat = false;
};
