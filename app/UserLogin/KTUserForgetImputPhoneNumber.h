#pragma once

#include "UserLogin/KTUserImputPhoneNumber.h"

// The phone-number step of the password reset ("重置密码").
class KTUserForgetImputPhoneNumber : public KTUserImputPhoneNumber {
    Q_OBJECT
public:
    explicit KTUserForgetImputPhoneNumber(QObject* parent = nullptr) : KTUserImputPhoneNumber(Forget, parent)
    {
    }
};
