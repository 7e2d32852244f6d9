#pragma once

#include "UserLogin/KTUserImputPassword.h"

// The password step of registration: registers the account, then opens the first profile form.
class KTUserRegisterImputPassword : public KTUserImputPassword {
    Q_OBJECT
public:
    explicit KTUserRegisterImputPassword(QObject* parent = nullptr) : KTUserImputPassword(Register, parent) {}

    QString registerPhoneNumber() const { return phone(); }
    void setRegisterPhoneNumber(const QString& number) { setPhone(number); }
};
