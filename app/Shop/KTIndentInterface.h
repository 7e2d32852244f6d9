#pragma once

#include "Common/KTServerClient.h"

// The order server: Internet-package orders (add, cancel, state, list, earlier purchase
// addresses) and phone-credit recharges. HTTPS, form-encoded (GET query, POST body), no
// signature, no header of its own. It hands every answer on as it came ({"Result", "msg",
// …}); the screens read it. Values from the session (the channel, the recharge token) are
// read when the request goes out.
class KTIndentInterface : public KTServerClient {
    Q_OBJECT
public:
    static KTIndentInterface& sharedKTIndentInterface() { return KTShared<KTIndentInterface>::get(); }

    void produceIndentWithToken(const QString& token, const QString& goodId, const QString& goodName,
                                const QString& goodPrice, const QString& channelAgencyID,
                                const QString& channelName, const QString& paymode,
                                const QString& goodsTarget, const QString& goodsChannel,
                                const QString& goodsOnline, KTSuccess success, KTFailure failure,
                                QObject* context = nullptr);
    void cancelIndentWithToken(const QString& token, const QString& ordID, KTSuccess success,
                               KTFailure failure, QObject* context = nullptr);
    void queryIndentStateWithToken(const QString& token, const QString& ordID, KTSuccess success,
                                   KTFailure failure, QObject* context = nullptr);
    void queryIndentListWithToken(const QString& token, KTSuccess success, KTFailure failure,
                                  QObject* context = nullptr);
    void queryIndentHistoryChannelWithToken(const QString& token, KTSuccess success, KTFailure failure,
                                            QObject* context = nullptr);

    void rechargeAddorderWithTargetMobile(const QString& targetMobile, const QString& goodsId,
                                          const QString& originalPrice, const QString& discountPrice,
                                          const QString& payMode, const QString& mobileRegion,
                                          KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void rechargeGetstatesWithOrdId(const QString& ordId, KTSuccess success, KTFailure failure,
                                    QObject* context = nullptr);
    void rechargeGetlist(KTSuccess success, KTFailure failure, QObject* context = nullptr);

private:
    friend class KTShared<KTIndentInterface>;
    KTIndentInterface();
};
