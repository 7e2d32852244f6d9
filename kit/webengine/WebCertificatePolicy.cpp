#include "kit/webengine/WebCertificatePolicy.h"

#include <QSslError>
#include <algorithm>

namespace kit {

bool acceptsCertificateError(bool unknownAuthority, const QUrl& url, const QList<QSslCertificate>& chain,
                             const QList<QSslCertificate>& extraCa)
{
    if (!unknownAuthority || chain.isEmpty() || extraCa.isEmpty() || url.host().isEmpty())
        return false;
    // The server's own certificates, less any root it sent: the only self-signed ones
    // left to end the chain in are the extra CAs, appended after them.
    QList<QSslCertificate> path;
    for (const QSslCertificate& certificate : chain) {
        if (certificate.isNull() || certificate.isSelfSigned() || path.contains(certificate))
            continue;
        path.append(certificate);
    }
    // A self-signed leaf is its own authority: never one of ours.
    if (path.isEmpty() || path.first() != chain.first())
        return false;
    for (const QSslCertificate& ca : extraCa)
        if (!ca.isNull() && !path.contains(ca))
            path.append(ca);
    // The extra CAs are not in the store this checks against, so a chain that reaches one
    // reports exactly that: a self-signed certificate in the chain. Any other finding (a
    // signature that fails, a date, the host name, a missing issuer) refuses the page.
    const QList<QSslError> errors = QSslCertificate::verify(path, url.host());
    return std::all_of(errors.cbegin(), errors.cend(), [](const QSslError& error) {
        return error.error() == QSslError::SelfSignedCertificateInChain;
    });
}

}  // namespace kit
