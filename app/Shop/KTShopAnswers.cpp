/*
 * Turns the JSON replies of the shop's servers into plain structs of outcomes, texts and lists.
 * Each read() starts from a struct of defaults, wraps the reply in a KTReply for the key its
 * server answers with, and returns the defaults untouched when that is not a dictionary. Nothing
 * is kept between calls, so the readers need no order. Fields are filled by kit::describe, whose
 * text for a missing value need not be empty, or by kit::textOrEmpty where a missing value has to
 * read "".
 */
#include "Shop/KTShopAnswers.h"

#include "Common/KTReply.h"
#include "Common/KTStatusTexts.h"
#include "kit/core/Value.h"

using KTShopAnswer::Outcome;

KTPackageListAnswer KTPackageListAnswer::read(const QJsonValue& reply)
{
    KTPackageListAnswer read;
    const KTReply answer = KTReply::status(reply);
    if (!answer.isDictionary())
        return read;
    if (answer.isSuccess()) {
        read.outcome = Outcome::Done;
        read.channelName = kit::describe(kit::valueAt(answer.payload(), {"chan_name"}));
        read.chanUserId = kit::textOrEmpty(kit::valueAt(answer.payload(), {"chan_userid"}));
        const QJsonValue list = kit::valueAt(answer.payload(), {"datalist"});
        // An empty "datalist" still sets packages, so a channel that sells nothing differs from a
        // reply without a list.
        if (list.isArray())
            read.packages = list.toArray();
    } else if (KTReply::result(reply).hasCode(-2)) {
        // The -2 comes from a second KTReply that looks at "Result", because `answer` looks at
        // "status".
        read.outcome = Outcome::Expired;
        read.notice = kit::describe(answer.value("mags"));
    } else {
        read.outcome = Outcome::Refused;
        if (const std::optional<qint64> status = answer.code())
            read.notice = KTStatusTexts::appInterfaceHttpStatus(*status);
    }
    return read;
}

KTPackageDetailsAnswer KTPackageDetailsAnswer::read(const QJsonValue& reply)
{
    KTPackageDetailsAnswer read;
    const KTReply answer = KTReply::status(reply);
    read.isDictionary = answer.isDictionary();
    if (!read.isDictionary)
        return read;
    const QJsonValue objlist = answer.payload();
    auto text = [&objlist](const char* key) {
        return kit::describe(kit::valueAt(objlist, {QString::fromLatin1(key)}));
    };
    read.fid = text("fid");
    read.name = text("name");
    read.feeDesc = text("fee_desc");
    read.ftime = text("ftime");
    read.dprice = text("dprice");
    read.addresses = kit::valueAt(objlist, {"chan_list"}).toArray();
    read.usable = answer.isSuccess();
    // The raw values are tested, not the texts made above. A 200 reply without "ftime" fills the
    // other fields but leaves usable false; a missing "fee_desc" does not count.
    for (const char* key : {"fid", "name", "dprice", "ftime"})
        read.usable = read.usable && !kit::isAbsent(kit::valueAt(objlist, {QString::fromLatin1(key)}));
    read.message = kit::textOrEmpty(answer.value("mags"));
    return read;
}

KTInternetPassAnswer KTInternetPassAnswer::read(const QJsonValue& reply)
{
    KTInternetPassAnswer read;
    const KTReply answer = KTReply::status(reply);
    if (!answer.isDictionary())
        return read;
    // Set before the code is judged, so a granted pass carries its notice too.
    read.notice = kit::describe(answer.value("mags"));
    if (answer.hasCode(200) || answer.hasCode(429))
        read.outcome = Outcome::Done;
    else if (answer.hasCode(422))
        read.outcome = Outcome::Expired;
    else
        read.outcome = Outcome::Refused;
    return read;
}

bool KTInternetPassAnswer::needed(qint64 expiresSeconds, int channelId)
{
    // On channel 7, 299 s asks for a pass and 300 s does not; on channel 45 even 0 s does not.
    return expiresSeconds < 300 && channelId != 45;
}

KTOrderAnswer KTOrderAnswer::read(const QJsonValue& reply)
{
    KTOrderAnswer read;
    const KTReply answer = KTReply::result(reply);
    if (!answer.isDictionary())
        return read;
    read.code = answer.code();
    read.notice = answer.message();
    read.hasMessage = !kit::isAbsent(answer.value("msg"));
    // A dictionary without a code ends as Refused, and so does -4005, which tooManyUnpaid() then
    // tells apart.
    read.outcome = answer.isSuccess()   ? Outcome::Done
                   : answer.hasCode(-2) ? Outcome::Expired
                                        : Outcome::Refused;
    return read;
}

QString KTOrderAnswer::codeText() const
{
    return code ? KTStatusTexts::indentHttpType(*code) : QString();
}

KTExpiryAnswer KTExpiryAnswer::read(const QJsonValue& reply)
{
    KTExpiryAnswer read;
    const KTReply answer = KTReply::result(reply);
    if (!answer.isDictionary())
        return read;
    read.expires = answer.value("online_expires");
    // The package screen's own reading of "Result": a number read from its text, so a
    // missing one reads 0.
    read.readable = answer.looseCode() == 0;
    // Stricter than readable: "Result" 0 with an expiry of 0 is readable but not confirmed.
    read.confirmed = answer.isSuccess() && kit::integerValue(read.expires) != 0;
    // Filled on success as well, so a notice alone does not mean the check failed.
    if (!kit::isAbsent(answer.value("msg")))
        read.notice = kit::describe(answer.value("msg"));
    else if (!kit::isAbsent(answer.value("mags")))
        read.notice = kit::describe(answer.value("mags"));
    else if (const std::optional<qint64> code = answer.code())
        read.notice = KTStatusTexts::indentHttpType(*code);
    return read;
}

KTRechargeAmountsAnswer KTRechargeAmountsAnswer::read(const QJsonValue& reply)
{
    KTRechargeAmountsAnswer read;
    const KTReply answer = KTReply::status(reply);
    if (!answer.isDictionary())
        return read;
    if (!answer.isSuccess()) {
        read.outcome = Outcome::Refused;
        read.notice = kit::describe(answer.value("mags"));
        return read;
    }
    read.outcome = Outcome::Done;
    const QJsonValue objlist = answer.payload();
    // toArray() gives an empty list for anything but an array, so Done can come without amounts.
    read.feeset = kit::valueAt(objlist, {"feeset"}).toArray();
    read.isp = kit::describe(kit::valueAt(objlist, {"isp"}));
    const QJsonValue area = kit::valueAt(objlist, {"area"});
    read.area = kit::isAbsent(area) ? QString() : kit::describe(area);
    return read;
}
