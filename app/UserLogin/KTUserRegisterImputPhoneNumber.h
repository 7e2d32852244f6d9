#pragma once

#include "UserLogin/KTUserImputPhoneNumber.h"

// The phone-number step of registration ("注册").
class KTUserRegisterImputPhoneNumber : public KTUserImputPhoneNumber {
    Q_OBJECT
public:
    explicit KTUserRegisterImputPhoneNumber(QObject* parent = nullptr)
        : KTUserImputPhoneNumber(Register, parent)
    {
    }
};
