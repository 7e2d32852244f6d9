/*
 * Puts the requests to one server behind a shared object built on KTServerClient. A caller gets
 * the object from shareKTAppInterface() and passes a success and a failure callback and,
 * optionally, a context object. The request methods return nothing, so a result can reach the
 * caller only through those callbacks. The two parameter builders are static and so cannot depend
 * on the state of the shared object.
 */
#pragma once

#include "KTServerClient.h"

// The API server: the phone's MAC, hotspot authorisation, online checks, usage logs,
// help, phone-credit amounts and recommended applications. Every call is a GET.
class KTAppInterface : public KTServerClient {
    Q_OBJECT
public:
    static KTAppInterface& shareKTAppInterface() { return KTShared<KTAppInterface>::get(); }

    void uLogin(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    // The page index travels as text, so a caller that counts pages in numbers converts first: 2
    // becomes "2".
    void getInfoListWithTag(const QString& tag, const QString& backType, const QString& pageIndex,
                            KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void auth2InternetWithPmac(const QString& pmac, const QString& token, KTSuccess success,
                               KTFailure failure, QObject* context = nullptr);
    void getEnvInfo(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getMobileMac(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void checkOnlineWithPmac(const QString& pmac, KTSuccess success, KTFailure failure,
                             QObject* context = nullptr);
    // Usage-log records "vLog": page views ("pv") and two kinds of click ("ww", "cl").
    enum class LogAction { PageView, WebClick, Click };
    // The action comes after the context, so a caller that logs a click has to pass a context too,
    // if only nullptr; leaving both out records a page view.
    void upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag, const QString& jump_num,
                                const QString& order_number, const QString& page_idx, const QString& keyword,
                                KTSuccess success, KTFailure failure, QObject* context = nullptr,
                                LogAction action = LogAction::PageView);
    void getMobileFeesetWithPhoneNumber(const QString& phoneNumber, KTSuccess success, KTFailure failure,
                                        QObject* context = nullptr);
    void getHelpListSuccess(KTSuccess success, KTFailure failure, QObject* context = nullptr);
    void getListWithPageIndex(const QString& pageIndex, KTSuccess success, KTFailure failure,
                              QObject* context = nullptr);
    // Takes no page index, unlike getListWithPageIndex(), so the caller cannot ask for a
    // particular page of matches.
    void searchAppWithSearchkey(const QString& searchkey, KTSuccess success, KTFailure failure,
                                QObject* context = nullptr);

    // The 19-pair usage-log record for one logaction.
    static kit::Params vLogRecord(const QString& logaction, const QString& refer_tag, const QString& page_tag,
                                  const QString& jump_num, const QString& order_number,
                                  const QString& page_idx, const QString& keyword);

private:
    // The constructor is private, so KTShared needs this friendship to create the instance.
    friend class KTShared<KTAppInterface>;
    KTAppInterface();
    static kit::Params appListParams(const QString& key, const QString& value, const QString& pageIndex);
};
