#pragma once

#include "Common/KTStandInScreen.h"

#include <QString>

// The official messages of a push account (stand-in until the chat home is built): it
// keeps the account's messaging user name and the conversation type; its back item pops it.
class KTOfficialMessage : public KTStandInScreen {
    Q_OBJECT
public:
    KTOfficialMessage(const QString& chatter, int conversationType, QObject* parent = nullptr)
        : KTStandInScreen(parent), m_chatter(chatter), m_conversationType(conversationType)
    {
    }
    QString className() const override { return QStringLiteral("KTOfficialMessage"); }

    QString chatter() const { return m_chatter; }
    int conversationType() const { return m_conversationType; }

private:
    QString m_chatter;
    int m_conversationType;
};
