#pragma once

#include "Common/KTStandInScreen.h"

#include <QString>

// The Internet-package screen (stand-in until commerce is built). Opened from a
// dialog ("AlertView") it sits at the root of a presented navigation stack, so its
// back item dismisses that presentation; otherwise the back item pops it.
class KTGetPackage : public KTStandInScreen {
    Q_OBJECT
public:
    explicit KTGetPackage(QObject* parent = nullptr) : KTStandInScreen(parent) {}
    QString className() const override { return QStringLiteral("KTGetPackage"); }

    QString comeFrom() const { return m_comeFrom; }
    void setComeFrom(const QString& from) { m_comeFrom = from; }

    void onClickLeftButtonItem() override;

private:
    QString m_comeFrom;
};
