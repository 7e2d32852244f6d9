/*
 * Runs a small chain of requests for one order: poll the state, optionally show the paid notice,
 * ask for the expiry, then finish. Each step starts the next from its callback, and the two flags
 * `m_expiryAsked` and `m_finished` keep a step from running twice. The screen is held weakly and
 * looked up again at each use, so the chain goes on without it. The object deletes itself at the
 * end, so owners should drop it on `finished`.
 */
#include "Shop/KTIndentStateCheck.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTApp.h"
#include "Common/KTNotificationNames.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTViewController.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTShopAnswers.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Value.h"
#include "kit/ui/Toast.h"
#include "kit/ui/ViewController.h"

namespace {

using KTApp::session;

// Seconds from one answer to the next question, not from question to question, because the wait
// starts only after a reply.
constexpr double kPollInterval = 5.0;

void showNotice(QWidget* view, const QString& text, std::function<void()> then)
{
    KTScreenFeedback::showNotice(view, QRectF(QPointF(0, 0), view->size()), text, 2, std::move(then));
}

}  // namespace

KTIndentStateCheck::KTIndentStateCheck(const QString& orderId, KTPayingScreen::Kind kind,
                                       kit::ViewController* screen, bool noticeWhenPaid,
                                       const QString& expiryChannel, QObject* parent)
    : QObject(parent),
      m_orderId(orderId),
      m_kind(kind),
      m_screen(screen),
      m_noticeWhenPaid(noticeWhenPaid),
      m_expiryChannel(expiryChannel)
{
}

// Changes only who is told and how; the order id, the kind and any poll under way stay as they
// are. A notice already on view is not affected.
void KTIndentStateCheck::renew(kit::ViewController* screen, bool noticeWhenPaid)
{
    m_screen = screen;
    m_noticeWhenPaid = noticeWhenPaid;
}

// Gives null both when the screen is gone and when it is not a KTPayingScreen, so callers need a
// single check.
KTPayingScreen* KTIndentStateCheck::screen() const
{
    return m_screen ? dynamic_cast<KTPayingScreen*>(m_screen.data()) : nullptr;
}

QWidget* KTIndentStateCheck::noticeView() const
{
    KTPayingScreen* paying = screen();
    return paying ? paying->paymentNoticeView() : nullptr;
}

// The poll timer may still fire between `finish` and the actual deletion; the flag stops it from
// sending another request.
void KTIndentStateCheck::checkIndentState()
{
    if (m_finished)
        return;
    KTIndentInterface::sharedKTIndentInterface().queryIndentStateWithToken(
        session().access_token(), m_orderId, [this](const QJsonValue& reply) { polled(reply); },
        [this](const kit::HttpError&) { failed(); }, this);
}

void KTIndentStateCheck::polled(const QJsonValue& reply)
{
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    KT_LOG(QStringLiteral("订单状态: %1")
               .arg(kit::describe(kit::Log::redacted(kit::valueAt(reply, {"Result"})))));
    if (answer.is(KTShopAnswer::Outcome::Done)) {
        paid();
        return;
    }
    // The form gives up on an answer it cannot read; my orders asks again.
    if (answer.is(KTShopAnswer::Outcome::Ignored) && m_kind == KTPayingScreen::Kind::PayForOrder) {
        finish();
        return;
    }
    // Any other answer, a refusal included, counts as not paid yet and is asked again; there is no
    // limit on the number of polls.
    pollAgain();
}

void KTIndentStateCheck::pollAgain()
{
    kit::after(this, kPollInterval, [this] { checkIndentState(); });
}

void KTIndentStateCheck::paid()
{
    QWidget* view = noticeView();
    // Without a wanted notice or a view to put it on, the chain must go on at once, or the expiry
    // would never be asked for.
    if (!m_noticeWhenPaid || !view) {
        getIndentInternetTime();
        return;
    }
    // The expiry follows when the notice goes, or at once should the screen go first.
    auto* alert = new KTAlertView(QRectF(QPointF(0, 0), view->size()), QStringLiteral("支付成功"), 2);
    QPointer<KTIndentStateCheck> self = this;
    // Both this and the callback of `show` can fire for the same notice; `m_expiryAsked` lets only
    // the first through.
    connect(alert, &QObject::destroyed, this, [self] {
        if (self)
            self->getIndentInternetTime();
    });
    alert->show(view, [self] {
        if (self)
            self->getIndentInternetTime();
    });
}

void KTIndentStateCheck::getIndentInternetTime()
{
    if (m_expiryAsked || m_finished)
        return;
    m_expiryAsked = true;
    // Tests for null, not for empty: an empty but non-null channel is sent as it is.
    const QString channel = m_expiryChannel.isNull() ? session().chan_id() : m_expiryChannel;
    KTUserAccountInterface::shareKTAppInterface().getInternetEndTimeWithToken(
        session().access_token(), channel, [this](const QJsonValue& reply) { expiryAnswered(reply); },
        [this](const kit::HttpError&) { failed(); }, this);
}

void KTIndentStateCheck::expiryAnswered(const QJsonValue& reply)
{
    const KTExpiryAnswer answer = KTExpiryAnswer::read(reply);
    if (answer.confirmed) {
        // Posted whether or not the screen still lives, since the phone's access does not depend
        // on it.
        kit::NotificationCenter::defaultCenter().post(kKTAuth2InternetNotification);
        if (KTPayingScreen* paying = screen())
            paying->indentConfirmed();
        finish();
        return;
    }
    KT_LOG(QStringLiteral("上网期效: %1").arg(kit::describe(kit::Log::redacted(reply))));
    QWidget* view = noticeView();
    // Only the order form shows the reason, and only for a reply that is an object. The check ends
    // either way, without waiting for the notice to go.
    if (reply.isObject() && m_kind == KTPayingScreen::Kind::PayForOrder && view)
        showNotice(view, answer.notice, [] {});
    finish();
}

// Shared by the state and expiry requests: one failed request ends the check, with no further
// poll.
void KTIndentStateCheck::failed()
{
    if (QWidget* view = noticeView())
        KTScreenFeedback::showNetworkToast(view);
    finish();
}

void KTIndentStateCheck::finish()
{
    if (m_finished)
        return;
    // Set before the signal, so a slot that calls back into this object finds it finished.
    // `deleteLater` keeps the object alive until the current callback has returned.
    m_finished = true;
    emit finished();
    deleteLater();
}
