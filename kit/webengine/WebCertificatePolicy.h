#pragma once

#include <QList>
#include <QSslCertificate>
#include <QUrl>

// Which certificate errors a web page may get past. The browser engine verifies every
// page against the system store only; a local deployment's servers (the stand-ins of
// ./run and the tests) carry certificates of a CA that the HTTP client is told to trust
// as well, and their pages must load in the engine as their replies do in the client.
// Part of the web engine module (it needs Qt Network, which the engine carries).
namespace kit {

// True only when the engine's complaint is an unknown authority (`unknownAuthority`)
// and the chain, checked afresh here (every signature, the dates, the page's host
// name), leads to one of `extraCa`. A certificate the chain's server sent as its own
// root is never trusted. Any other error, or any other chain, stays refused.
bool acceptsCertificateError(bool unknownAuthority, const QUrl& url, const QList<QSslCertificate>& chain,
                             const QList<QSslCertificate>& extraCa);

}  // namespace kit
