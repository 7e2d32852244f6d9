#pragma once

#include "kit/messaging/MessageBody.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kit {

// The message store keeps a message's bodies as one JSON array of flat objects, each with
// only what differs from a new body of its kind ({"t":1,"text":"…"}).
QByteArray encodeStoredBodies(const QList<MessageBodyPtr>& bodies);

// The bodies of a stored array. Rows as this store writes them are read by a direct
// reader, without building JSON values (the conversation list reads a thousand at a time);
// anything else it does not take on (other whitespace-free forms are fine, but nesting,
// true/false/null, escaped surrogates, repeated keys, invalid text) goes through the JSON
// reader with the same outcome. Not JSON, or not an array: no bodies.
QList<MessageBodyPtr> decodeStoredBodies(QByteArrayView json);

// The same through the JSON reader alone: what the direct reader must agree with.
QList<MessageBodyPtr> decodeStoredBodiesSlowly(QByteArrayView json);

}  // namespace kit
