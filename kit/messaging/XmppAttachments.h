#pragma once

#include "kit/messaging/ChatError.h"
#include "kit/messaging/MessageBody.h"
#include "kit/messaging/XmppStanza.h"

#include <QObject>
#include <functional>
#include <memory>

namespace kit {

class HeldTransfer;
class NetworkSession;
struct NetworkRequest;
struct NetworkResult;

// Attachments through the XMPP server's upload service (HTTP file upload): a slot is
// asked for over XMPP, the file is PUT to the slot's address, and the download address
// travels in the message. Files go up under generated names, never a local path; the
// slot's authorisation is a credential and is never logged. Downloads take only
// addresses the wire format accepts, stop at the size limit, and are written whole into
// the library's folder under generated names.
class XmppAttachments : public QObject {
public:
    // A transfer that moves no byte for this long, or a slot the upload service does not
    // answer within it, fails: a server that takes the connection and never answers would
    // otherwise keep its message delivering until the next start.
    static constexpr double stallTimeout = 60;

    // Sends a request to `to` and hands its answer from there (or its error answer) to the
    // callback.
    using SendIq = std::function<void(const QString& id, const QString& to, const QString& xml,
                                      std::function<void(const XmlElement& answer, bool isError)>)>;
    using Done = std::function<void(const OptionalError& failure)>;
    using Fetched = std::function<void(const QString& path, const OptionalError& failure)>;

    XmppAttachments(SendIq sendIq, const QString& uploadJid, const QString& allowedHost);
    ~XmppAttachments() override;

    // Uploads each file of the body that has no address yet (an image's thumbnail too),
    // one after the other, and sets the addresses.
    void upload(const MessageBodyPtr& body, Done done);
    // Fetches `url` into `folder`.
    void download(const QString& url, const QString& folder, Fetched done);

private:
    struct Job {
        QString localPath;
        bool thumbnail = false;
    };
    void uploadNext(const MessageBodyPtr& body, QList<Job> jobs, Done done);
    void put(const QString& putUrl, const QList<QPair<QByteArray, QByteArray>>& headers,
             const QByteArray& bytes, const QString& contentType, Done done);
    // Sends `request`; `finished` gets the result once, unless this goes first (a stalled
    // transfer ends as aborted). Null when the network module cannot be loaded.
    HeldTransfer* send(const NetworkRequest& request, std::function<void(const NetworkResult&)> finished,
                       std::function<void(qint64 received)> progress = {});

    struct Progress;
    static void watchStall(HeldTransfer* held, const std::shared_ptr<Progress>& progress, double delay);

    SendIq m_sendIq;
    QString m_uploadJid;
    QString m_allowedHost;
    // Made with the first transfer (the network module loads then).
    std::unique_ptr<NetworkSession> m_session;
};

}  // namespace kit
