/*
 * Signs request parameters. The pairs are sorted and joined into one text, configured secrets are
 * mixed in, and the MD5 digest is appended to a copy of the pairs as "sign". Both signatures share
 * canonicalPairText for the text and withSign for the copy and its log line; they differ in where
 * the secrets go, in the trailing ampersand and in the case of the digest.
 */
#include "SZKestrum.h"

#include "KTSettingKeys.h"
#include "kit/core/Crypto.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"

#include <algorithm>

namespace SZKestrum {

namespace {

QString describeParams(const kit::Params& params)
{
    QStringList lines;
    for (const auto& [key, value] : params)
        lines << QStringLiteral("    %1 = \"%2\";").arg(key, kit::Log::shownValue(key, kit::paramText(value)));
    return QStringLiteral("{\n%1\n}").arg(lines.join('\n'));
}

kit::Params withSign(const kit::Params& params, const QString& sign, const char* logLabel)
{
    kit::Params signedParams = params;
    signedParams.append({QStringLiteral("sign"), sign});
    KT_LOG(QString::fromLatin1(logLabel) + describeParams(signedParams));
    return signedParams;
}

}  // namespace

QString md5(const QString& text)
{
    return kit::Crypto::md5Hex(text);
}

QString canonicalPairText(const kit::Params& params, bool trailingAmpersand)
{
    // A copy is sorted, so the caller's order is kept. The sort is stable: pairs with equal keys
    // stay in the order given, and each is written.
    kit::Params sorted = params;
    // Plain UTF-16 code order, as the servers compare: "page_idx" < "page_tag" < "pageidx".
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    QString text;
    // The pairs b=2, a=1 give "a=1&b=2", or "a=1&b=2&" with trailingAmpersand; no pairs give an
    // empty text either way.
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        text += sorted[i].first + u'=' + kit::paramText(sorted[i].second);
        if (trailingAmpersand || i + 1 < sorted.size())
            text += u'&';
    }
    return text;
}

kit::Params dictionaryWithSignature1(const kit::Params& params)
{
    const QString inner = md5(canonicalPairText(params, false));
    const QString sign = md5(kit::Settings::value(KTSettingKeys::signature1Prefix) + inner +
                             kit::Settings::value(KTSettingKeys::signature1Suffix));
    return withSign(params, sign, "dictionaryWithSignature1_parameter= ");
}

kit::Params dictionaryWithSignature2(const kit::Params& params)
{
    // The trailing ampersand separates the last pair from the secret: a=1 is hashed as
    // "a=1&apiSecret=" plus the secret.
    const QString text = canonicalPairText(params, true) + QStringLiteral("apiSecret=") +
                         kit::Settings::value(KTSettingKeys::kKTApiSecret);
    return withSign(params, md5(text).toUpper(), "dictionaryWithSignature2_parameter= ");
}

}  // namespace SZKestrum
