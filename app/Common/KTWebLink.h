#pragma once

#include <QString>
#include <QUrl>

// The web links that posts and topics carry: whether one may open now, and the address
// it opens.
namespace KTWebLink {

// Internet time on the channel (or the default channel "45") and a reachable network.
bool internetGateOpen();
// Only web addresses leave the app or load in a page; anything else in a post is data.
// An empty URL for anything that is not an http or https address with a host.
QUrl webURL(const QString& text);

}  // namespace KTWebLink
