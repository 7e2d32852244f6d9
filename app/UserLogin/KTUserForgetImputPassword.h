#pragma once

#include "UserLogin/KTUserImputPassword.h"

// The password step of the reset: sets the new password, then hands the number back to the
// log-in screen.
class KTUserForgetImputPassword : public KTUserImputPassword {
    Q_OBJECT
public:
    explicit KTUserForgetImputPassword(QObject* parent = nullptr) : KTUserImputPassword(Forget, parent) {}

    QString forgetPhoneNumber() const { return phone(); }
    void setForgetPhoneNumber(const QString& number) { setPhone(number); }
};
