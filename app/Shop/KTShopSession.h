#pragma once

#include "Common/KTAccessNetInfo.h"

// The session the shop's screens and clients read when they act: the token, the channel,
// its Internet time and the user's number.
namespace KTShopSession {

inline KTAccessNetInfo& session()
{
    return KTAccessNetInfo::shareKTAccessNetInfo();
}

}  // namespace KTShopSession
