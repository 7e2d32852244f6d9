/*
 * Checks the profile form's values, sends them and turns each answer into one of the callbacks of
 * an Outcome. The form is expected to call check before save, because save sends what it is given
 * without checking it. Both requests read their answer through tell and their transfer failures
 * through failureOf, and success is left to the request itself, since each stores something
 * different in the session.
 */
#include "UserLogin/KTProfileSaving.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTApp.h"
#include "Common/KTAvatarPicker.h"
#include "Common/KTReply.h"
#include "Common/KTUserAccountInterface.h"
#include "UserLogin/KTAccountCommon.h"
#include "kit/core/Value.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace {

using KTApp::session;

// Reads the answer's result and tells `outcome`; true when the server took the request.
bool tell(const QJsonValue& reply, const KTProfileSaving::Outcome& outcome)
{
    const auto result = KTAccount::resultOf(reply);
    if (!result) {
        // Callbacks are optional: one left unset is skipped, and the request still counts as not
        // taken.
        if (outcome.unreadable)
            outcome.unreadable();
        return false;
    }
    if (*result != 0) {
        if (outcome.refused)
            outcome.refused(KTReply::result(reply).messageText());
        return false;
    }
    return true;
}

KTFailure failureOf(const KTProfileSaving::Outcome& outcome)
{
    // The callback is copied into the handler, which may run after the caller's Outcome is gone.
    return [failed = outcome.failed](const kit::HttpError&) {
        if (failed)
            failed();
    };
}

}  // namespace

std::optional<KTProfileSaving::Problem> KTProfileSaving::check(const Profile& profile)
{
    // "http://" and anything else as short stands for no uploaded avatar.
    if (profile.avatar.size() <= 9)
        return Problem{QStringLiteral("请上传一张头像"), 0, false};
    // Tested before the pattern, which would also reject an empty text but with the message about
    // allowed characters.
    if (profile.nickname.isEmpty())
        return Problem{QStringLiteral("请输入昵称！"), 0, false};
    // The whole nickname must consist of these characters, so "Tom7" passes while "Tom 7" fails on
    // its space. Being static, the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("^[a-zA-Z0-9\u4e00-\u9fa5]+$"));
    if (!pattern.match(profile.nickname).hasMatch())
        return Problem{QStringLiteral("昵称只能为英文，汉字和数字！"), 2, true};
    if (profile.sex == u"0")
        return Problem{QStringLiteral("请选择性别！"), 0, false};
    if (!profile.birthdaySelected)
        return Problem{QStringLiteral("请选择生日！"), 0, false};
    return std::nullopt;
}

QJsonObject KTProfileSaving::body(const Profile& profile)
{
    // The sex goes out as a number ("2" becomes 2), and the single avatar address is wrapped in an
    // array.
    return QJsonObject{
        {"nickname", profile.nickname},
        {"birthday", profile.birthday},
        {"sex", kit::intValue(profile.sex)},
        {"avatars", QJsonArray{profile.avatar}},
    };
}

void KTProfileSaving::uploadAvatar(const QImage& photo, Outcome outcome)
{
    KTUserAccountInterface::shareKTAppInterface().uploadHeaderWithImageData(
        KTAvatarPicker::uploadData(photo),
        [outcome](const QJsonValue& reply) {
            if (!tell(reply, outcome))
                return;
            if (outcome.done)
                outcome.done();
            session().setAvatar(kit::textOrEmpty(KTReply::upload(reply).payload()));
        },
        failureOf(outcome), this);
}

void KTProfileSaving::save(const Profile& profile, Outcome outcome)
{
    // Copied because the answer comes after this call returns, when the referenced profile may no
    // longer exist.
    const QString nickname = profile.nickname;
    KTUserAccountInterface::shareKTAppInterface().modifyUserInfoWithDic(
        body(profile),
        [outcome, nickname](const QJsonValue& reply) {
            if (!tell(reply, outcome))
                return;
            // The session is updated before done runs, so done can already read the new nickname
            // there.
            if (!nickname.isEmpty())
                session().setNickname(nickname);
            if (outcome.done)
                outcome.done();
        },
        failureOf(outcome), this);
}
