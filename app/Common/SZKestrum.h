#pragma once

#include "kit/net/HttpClient.h"

#include <QString>

// The common request layer: the MD5 text digest and the two request signatures that
// the API, package and community servers recompute to check a request.
namespace SZKestrum {

// MD5 of the text's UTF-8 bytes up to the first NUL, as 32 lower-case hex digits.
QString md5(const QString& text);

// The pairs ordered by key (plain character-code order) and written key=value with the
// values raw; `trailingAmpersand` puts "&" after the last pair too.
QString canonicalPairText(const kit::Params& params, bool trailingAmpersand);

// A copy of `params` with "sign" added; `params` itself is left as it was.
kit::Params dictionaryWithSignature1(const kit::Params& params);
kit::Params dictionaryWithSignature2(const kit::Params& params);

}  // namespace SZKestrum
