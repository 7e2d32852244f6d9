/*
 * Declares a client with a shared instance through which screens ask for a channel's packages, one
 * package's details and the temporary Internet pass. Results come back through the success or
 * failure callback, and the optional context object is handed on with the request.
 */
#pragma once

#include "Common/KTServerClient.h"

// The API server's Internet-package calls, each signed with signature 1.
class KTGetPackageInterface : public KTServerClient {
    Q_OBJECT
public:
    static KTGetPackageInterface& shareKTAppInterface() { return KTShared<KTGetPackageInterface>::get(); }

    void getChannelPachageWithChannelId(const QString& channelId, KTSuccess success, KTFailure failure,
                                        QObject* context = nullptr);
    void getPachageDetailsWithChannelId(const QString& channelId, const QString& packageFid,
                                        KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getInternetOfPowerWithPhoneMac(const QString& phoneMac, const QString& token, KTSuccess success,
                                        KTFailure failure, QObject* context = nullptr);

private:
    // The constructor is private, so KTShared needs friendship to build the instance that the
    // accessor above returns.
    friend class KTShared<KTGetPackageInterface>;
    KTGetPackageInterface();
};
