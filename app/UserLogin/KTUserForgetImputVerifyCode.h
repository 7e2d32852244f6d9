#pragma once

#include "UserLogin/KTUserImputVerifyCode.h"

// The SMS-code step of the password reset.
class KTUserForgetImputVerifyCode : public KTUserImputVerifyCode {
    Q_OBJECT
public:
    explicit KTUserForgetImputVerifyCode(QObject* parent = nullptr) : KTUserImputVerifyCode(Forget, parent) {}
};
