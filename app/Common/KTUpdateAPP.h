#pragma once

#include "KTServerClient.h"

// The upgrade server: is a newer version of the application offered?
class KTUpdateAPP : public KTServerClient {
    Q_OBJECT
public:
    static KTUpdateAPP& shareInterface() { return KTShared<KTUpdateAPP>::get(); }

    void updateApp(KTSuccess success, KTFailure failure, QObject* context = nullptr);

    // The session's phone MAC written with colons ("00:00:00:00:00:00" when none is known).
    static QString macWithColons(const QString& mobileMac);

private:
    friend class KTShared<KTUpdateAPP>;
    KTUpdateAPP();
};
