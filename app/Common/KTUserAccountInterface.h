#pragma once

#include "KTServerClient.h"

#include <QJsonObject>
#include <QStringList>

// The account server: log-in, registration and password reset by SMS code, the own
// profile, avatar, location and interests, relations and people lists, reports, the
// chat-user lookup and official messages. HTTPS, HTTP Basic client credentials on
// every request, JSON bodies on every POST, no request signature.
class KTUserAccountInterface : public KTServerClient {
    Q_OBJECT
public:
    static KTUserAccountInterface& shareKTAppInterface() { return KTShared<KTUserAccountInterface>::get(); }

    // Account and registration.
    void userLoginWithUsername(const QString& username, const QString& password, const QString& mobileMac,
                               KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getRegisterCodeWithMobile(const QString& mobile, KTSuccess success, KTFailure failure,
                                   QObject* context = nullptr);
    void vertifyRegisterCodeWithMobile(const QString& mobile, const QString& vertifyCode, KTSuccess success,
                                       KTFailure failure, QObject* context = nullptr);
    void RegisterWithMobile(const QString& mobile, const QString& password, const QString& mobileMAC,
                            KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getForgetPasswordCodeWithMobile(const QString& mobile, KTSuccess success, KTFailure failure,
                                         QObject* context = nullptr);
    void vertifyForgetPasswordCodeWithMobile(const QString& mobile, const QString& vertifyCode,
                                             KTSuccess success, KTFailure failure,
                                             QObject* context = nullptr);
    void findPasswordWithMobile(const QString& mobile, const QString& password, KTSuccess success,
                                KTFailure failure, QObject* context = nullptr);
    // A null channel asks for the default channel "45".
    void getInternetEndTimeWithToken(const QString& token, const QString& channelId, KTSuccess success,
                                     KTFailure failure, QObject* context = nullptr);
    void checkPhoneNumberWithToken(const QString& token, const QString& phoneNumber, KTSuccess success,
                                   KTFailure failure, QObject* context = nullptr);

    // Own profile, avatar, location and interests.
    void getUserinfoWithToken(const QString& token, KTSuccess success, KTFailure failure,
                              QObject* context = nullptr);
    // `imageData`: the avatar as JPEG bytes.
    void uploadHeaderWithImageData(const QByteArray& imageData, KTSuccess success, KTFailure failure,
                                   QObject* context = nullptr);
    void modifyUserInfoWithDic(const QJsonObject& dic, KTSuccess success, KTFailure failure,
                               QObject* context = nullptr);
    void uploadLocationWithlng(double lng, double lat, const QString& location, KTSuccess success,
                               KTFailure failure, QObject* context = nullptr);
    void interestListGetWithNumber(const QString& number, KTSuccess success, KTFailure failure,
                                   QObject* context = nullptr);

    // Relations, people lists, reports, chat-user lookup and official messages.
    void concernBodyGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                QObject* context = nullptr);
    void cancelConcernBodyGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                      QObject* context = nullptr);
    void concernListGetWithSuccess(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void nearbyListGetWithLongitude(float longitude, float latitude, int gender, KTSuccess success,
                                    KTFailure failure, QObject* context = nullptr);
    void defriendGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                             QObject* context = nullptr);
    void cancelDefriendGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                   QObject* context = nullptr);
    void reportUserPostWithUUID(const QString& uuid, const QString& reason, int defriend, KTSuccess success,
                                KTFailure failure, QObject* context = nullptr);
    void lookAtUserGetWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                               QObject* context = nullptr);
    void getChatUserInfoWithUUID(const QString& uuid, KTSuccess success, KTFailure failure,
                                 QObject* context = nullptr);
    void getDefriendListWithSuccess(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void postCancelDefriendListWithUserList(const QStringList& userList, KTSuccess success, KTFailure failure,
                                            QObject* context = nullptr);
    void getFansListWithSuccess(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getPushMsgListWithRecordTimeStamp(const QString& recordTimeStamp, KTSuccess success,
                                           KTFailure failure, QObject* context = nullptr);

    // A path ending in "?token=" followed by the token, percent-encoded.
    static QString withToken(const char* pathPrefix, const QString& token);

private:
    friend class KTShared<KTUserAccountInterface>;
    KTUserAccountInterface();
    // GET with the session token and one user id, the shape of most relation calls;
    // `once` for those that change the relation (sent at most once).
    void getWithUuid(const char* path, const QString& uuid, KTSuccess success, KTFailure failure,
                     QObject* context, bool once = false);
};
