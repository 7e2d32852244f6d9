/*
 * Moves message attachments over HTTP: uploads go to slots asked for over XMPP, downloads are
 * written into a folder the caller names. upload() lists what a body still lacks, and uploadNext()
 * takes one file at a time through reading, the slot request, the PUT and recording the address,
 * then calls itself for the rest. Uploads and downloads share send(), which keeps each transfer in
 * a HeldTransfer child of this object and has watchStall() end one that stops moving. Outcomes
 * reach the caller through its callback, failures as a ChatError.
 */
#include "kit/messaging/XmppAttachments.h"

#include "kit/core/Clock.h"
#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/AttachmentFiles.h"
#include "kit/messaging/MessageLimits.h"
#include "kit/net/HeldTransfer.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QXmlStreamWriter>

namespace kit {

namespace {

const QString uploadNs = QStringLiteral("urn:xmpp:http:upload:0");

// Used for every failure here except an oversized upload, which is InvalidParameter, so only the
// text tells a refused slot from a failed transfer.
ChatError failed(const QString& why)
{
    return {ChatError::AttachmentNotFound, why};
}

}  // namespace

XmppAttachments::XmppAttachments(SendIq sendIq, const QString& uploadJid, const QString& allowedHost)
    : m_sendIq(std::move(sendIq)), m_uploadJid(uploadJid), m_allowedHost(allowedHost)
{
}

XmppAttachments::~XmppAttachments()
{
    // Transfers still open end here, before the session, without a callback.
    qDeleteAll(findChildren<HeldTransfer*>(Qt::FindDirectChildrenOnly));
}

// Shared by a transfer's callbacks and its stall watch. It starts at the current time, so a
// transfer that never reports anything is timed from its start.
struct XmppAttachments::Progress {
    double last = Clock::now();  // on the kit clock, so that tests drive the watch
};

// Looks again when the transfer would have stalled since its last progress; goes with it.
void XmppAttachments::watchStall(HeldTransfer* held, const std::shared_ptr<Progress>& progress, double delay)
{
    after(held, delay, [held, progress] {
        const double idle = Clock::now() - progress->last;
        if (idle < stallTimeout) {
            // Callbacks only note the time and one timer per transfer follows them: with progress
            // 10 s ago, the next look comes stallTimeout - 10 s from now.
            watchStall(held, progress, stallTimeout - idle);
        } else if (held->transfer) {
            KT_LOG(QStringLiteral("messaging: an attachment transfer made no progress for %1 s; it is ended")
                       .arg(stallTimeout));
            held->transfer->abort();
        }
    });
}

// Returns null when there is no network session. Neither callback is kept then, so the caller has
// to report the failure itself.
HeldTransfer* XmppAttachments::send(const NetworkRequest& request,
                                    std::function<void(const NetworkResult&)> finished,
                                    std::function<void(qint64 received)> progress)
{
    NetworkEngine* engine = networkEngine();
    // Made at the first transfer that finds an engine, then reused; while there is none, each call
    // tries again.
    if (engine && !m_session)
        m_session = engine->createSession(this);
    if (!m_session)
        return nullptr;
    auto* held = new HeldTransfer(this);
    auto moved = std::make_shared<Progress>();
    NetworkTransfer::Callbacks callbacks;
    callbacks.uploadProgress = [moved](qint64, qint64) { moved->last = Clock::now(); };
    callbacks.headers = [moved](qint64) { moved->last = Clock::now(); };
    callbacks.downloadProgress = [moved, progress](qint64 received, qint64) {
        moved->last = Clock::now();
        if (progress)
            progress(received);
    };
    callbacks.finished = [held, finished = std::move(finished)](const NetworkResult& result) {
        // The transfer held keeps is still in its callback here, so held is deleted on a later
        // turn. Nothing touches held after finished() runs.
        held->deleteLater();
        finished(result);
    };
    held->transfer = m_session->send(request, std::move(callbacks));
    watchStall(held, moved, stallTimeout);
    return held;
}

// Files that have a remote address are skipped. If an image went up but its thumbnail failed,
// calling this again with the same body uploads the thumbnail only.
void XmppAttachments::upload(const MessageBodyPtr& body, Done done)
{
    QList<Job> jobs;
    const MessageBodyType kind = body->messageBodyType();
    const bool hasFile = kind == MessageBodyType::Image || kind == MessageBodyType::Video ||
                         kind == MessageBodyType::Voice || kind == MessageBodyType::File;
    // An empty local path is still queued, so that uploadNext() fails the upload; a missing
    // thumbnail below is just left out.
    if (hasFile && body->remotePath().isEmpty())
        jobs << Job{body->localPath(), false};
    const bool hasThumbnail = kind == MessageBodyType::Image || kind == MessageBodyType::Video;
    if (hasThumbnail && body->thumbnailRemotePath().isEmpty() && !body->thumbnailLocalPath().isEmpty())
        jobs << Job{body->thumbnailLocalPath(), true};
    uploadNext(body, jobs, std::move(done));
}

// The first failure ends the chain and the remaining jobs are not tried. With no jobs, or a file
// that is unreadable or too large, done runs before this returns.
void XmppAttachments::uploadNext(const MessageBodyPtr& body, QList<Job> jobs, Done done)
{
    if (jobs.isEmpty()) {
        done(std::nullopt);
        return;
    }
    const Job job = jobs.takeFirst();
    QFile file(job.localPath);
    if (job.localPath.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        done(failed(QStringLiteral("attachment file cannot be read")));
        return;
    }
    // Checked before reading, so an oversized file is not loaded into memory. A file of exactly
    // the limit passes.
    if (file.size() > MessageLimits::maxAttachmentBytes) {
        done(ChatError{ChatError::InvalidParameter, QStringLiteral("attachment is too large")});
        return;
    }
    const QByteArray bytes = file.readAll();
    const QString name = AttachmentFiles::generatedName(job.localPath);
    const QString contentType = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
    const QString id = XmppStanza::requestId(QLatin1Char('u'));
    XmlElement request{QStringLiteral("request"),
                       uploadNs,
                       {{QStringLiteral("filename"), name},
                        {QStringLiteral("size"), QString::number(bytes.size())},
                        {QStringLiteral("content-type"), contentType}},
                       {},
                       {}};
    XmlElement iq{QStringLiteral("iq"),
                  QStringLiteral("jabber:client"),
                  {{QStringLiteral("type"), QStringLiteral("get")},
                   {QStringLiteral("id"), id},
                   {QStringLiteral("to"), m_uploadJid}},
                  {},
                  {request}};
    QPointer<XmppAttachments> self(this);
    // The answer counts only before the wait for it is over.
    auto waiting = std::make_shared<bool>(true);
    // The timer and the answer share the flag: whichever comes first gets true from std::exchange
    // and goes on, the other returns, so done is not called by both. This limits the wait for the
    // slot only; the PUT has its own stall watch.
    after(this, stallTimeout, [waiting, done] {
        if (!std::exchange(*waiting, false))
            return;
        KT_LOG(QStringLiteral("messaging: the upload service did not answer"));
        done(failed(QStringLiteral("no upload slot")));
    });
    m_sendIq(id, m_uploadJid, iq.toXml(), [=, this](const XmlElement& answer, bool isError) {
        if (!self || !std::exchange(*waiting, false))
            return;
        const XmlElement* slot = answer.child(QStringLiteral("slot"), uploadNs);
        const XmlElement* putElement = slot ? slot->child(QStringLiteral("put"), uploadNs) : nullptr;
        const XmlElement* getElement = slot ? slot->child(QStringLiteral("get"), uploadNs) : nullptr;
        // A missing element gives an empty address. The header loop below uses putElement
        // unchecked, so it relies on attachmentUrlAllowed() refusing an empty address.
        const QString putUrl = putElement ? putElement->attribute(QStringLiteral("url")) : QString();
        const QString getUrl = getElement ? getElement->attribute(QStringLiteral("url")) : QString();
        if (isError || !XmppStanza::attachmentUrlAllowed(putUrl, m_allowedHost) ||
            !XmppStanza::attachmentUrlAllowed(getUrl, m_allowedHost)) {
            KT_LOG(QStringLiteral("messaging: no upload slot"));
            done(failed(QStringLiteral("no upload slot")));
            return;
        }
        // Only the headers the protocol allows on the PUT.
        QList<QPair<QByteArray, QByteArray>> headers;
        for (const XmlElement& h : putElement->children) {
            const QString headerName = h.attribute(QStringLiteral("name"));
            if (h.name == QLatin1String("header") &&
                QStringList({"Authorization", "Cookie", "Expires"}).contains(headerName, Qt::CaseInsensitive))
                headers.append({headerName.toLatin1(), h.text.simplified().toUtf8()});
        }
        put(putUrl, headers, bytes, contentType, [=, this](const OptionalError& failure) {
            if (!self)
                return;
            if (failure) {
                done(failure);
                return;
            }
            // Set only after the PUT succeeded, so a failed upload leaves no address on the body
            // and a later upload() tries that file again.
            job.thumbnail ? body->setThumbnailRemotePath(getUrl) : body->setRemotePath(getUrl);
            job.thumbnail ? body->setThumbnailFileLength(bytes.size()) : body->setFileLength(bytes.size());
            uploadNext(body, jobs, done);
        });
    });
}

void XmppAttachments::put(const QString& putUrl, const QList<QPair<QByteArray, QByteArray>>& headers,
                          const QByteArray& bytes, const QString& contentType, Done done)
{
    NetworkRequest request;
    request.method = "PUT";
    request.url = QUrl(putUrl);
    request.headers = headers;
    // The same type as in the slot request.
    request.headers.append({"Content-Type", contentType.toUtf8()});
    request.body = bytes;
    const bool sent = send(request, [done](const NetworkResult& reply) {
        const int status = reply.status;
        if (reply.error != 0 || (status != 200 && status != 201)) {
            KT_LOG(QStringLiteral("messaging: upload failed, HTTP status %1").arg(status));
            done(failed(QStringLiteral("upload failed")));
            return;
        }
        done(std::nullopt);
    });
    if (!sent) {
        KT_LOG(QStringLiteral("messaging: upload failed, the network module is not loaded"));
        // Deferred so that done does not run inside put().
        onNextTurn(this, [done] { done(failed(QStringLiteral("upload failed"))); });
    }
}

void XmppAttachments::download(const QString& url, const QString& folder, Fetched done)
{
    // A refused address calls done before download() returns.
    if (!XmppStanza::attachmentUrlAllowed(url, m_allowedHost)) {
        done(QString(), failed(QStringLiteral("attachment address not allowed")));
        return;
    }
    NetworkRequest request;
    request.url = QUrl(url);
    // Set by progress before it aborts, and read by finished, so an oversized download counts as
    // failed whatever status it ends with.
    auto tooLarge = std::make_shared<bool>(false);
    // The progress callback is built before send() returns the transfer, so it reaches it through
    // this shared pointer, filled in afterwards. It turns null once the transfer's holder is
    // deleted.
    auto held = std::make_shared<QPointer<HeldTransfer>>();
    auto finished = [url, folder, done, tooLarge](const NetworkResult& reply) {
        const int status = reply.status;
        if (*tooLarge || reply.error != 0 || status != 200) {
            KT_LOG(QStringLiteral("messaging: attachment download failed, HTTP status %1").arg(status));
            done(QString(), failed(QStringLiteral("attachment download failed")));
            return;
        }
        const QByteArray bytes = reply.body;
        const QString path = folder + QLatin1Char('/') + AttachmentFiles::generatedName(url);
        // The size is checked again on the whole body, in case progress did not report the last
        // bytes.
        if (bytes.size() > MessageLimits::maxAttachmentBytes || !Files::writeAtomic(path, bytes)) {
            done(QString(), failed(QStringLiteral("attachment could not be stored")));
            return;
        }
        done(path, std::nullopt);
    };
    auto progress = [held, tooLarge](qint64 received) {
        // Stops the transfer as soon as it passes the limit instead of taking in the rest; the
        // flag keeps abort() to one call.
        if (received > MessageLimits::maxAttachmentBytes && !*tooLarge && *held && (*held)->transfer) {
            *tooLarge = true;
            (*held)->transfer->abort();
        }
    };
    *held = send(request, finished, progress);
    if (!*held) {
        KT_LOG(QStringLiteral("messaging: attachment download failed, the network module is not loaded"));
        onNextTurn(this, [done] { done(QString(), failed(QStringLiteral("attachment download failed"))); });
    }
}

}  // namespace kit
