/*
 * Runs the shared code-entry step in its Register mode; the behaviour comes from the base class.
 */
#pragma once

#include "UserLogin/KTUserImputVerifyCode.h"

// The SMS-code step of registration.
class KTUserRegisterImputVerifyCode : public KTUserImputVerifyCode {
    Q_OBJECT
public:
    explicit KTUserRegisterImputVerifyCode(QObject* parent = nullptr)
        : KTUserImputVerifyCode(Register, parent)
    {
    }
};
