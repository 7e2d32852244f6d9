/*
 * Builds a hidden address pop-up on a tap, asks the order server for the channels used before, and
 * shows the pop-up once the answer is Done. Any other outcome ends in a notice, a network toast or
 * silence, and the unused pop-up is then deleted. A shown pop-up is kept in m_popup, which is what
 * the cancel button acts on.
 */
#include "Shop/KTPackageAddress.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTScreenFeedback.h"
#include "Shop/KTIndentInterface.h"
#include "Shop/KTShopAnswers.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

KTPackageAddress::KTPackageAddress(KTPackageAddressHost* host, QObject* parent)
    : QObject(parent), m_host(host)
{
}

void KTPackageAddress::onClickChangeAddress()
{
    KT_LOG(QStringLiteral("更换地址"));
    auto settle = KTScreenFeedback::startLoading(this, QStringLiteral("正在获取"));
    kit::View* parent = m_host->addressPopupParent();
    QPointer<KTChangeAddressAlertView> popup =
        new KTChangeAddressAlertView(parent->frame(), QStringLiteral("更换购买地址"));
    popup->setDelegate(m_host);
    popup->cancelBtn()->addTarget(this, &KTPackageAddress::onClickCancel, kit::ControlEventTouchUpInside);
    popup->setParent(parent);
    popup->hide();
    QPointer<KTPackageAddress> self = this;
    // Runs last in both handlers, whatever settle() returned. The pop-up exists before the outcome
    // is known, so one that was not shown must be deleted here; isVisible() tells the two apart.
    auto discard = [popup] {
        if (popup && !popup->isVisible())
            popup->deleteLater();
    };
    KTIndentInterface::sharedKTIndentInterface().queryIndentHistoryChannelWithToken(
        KTAccessNetInfo::shareKTAccessNetInfo().access_token(),
        [self, settle, popup, discard](const QJsonValue& reply) {
            if (settle())
                self->historyAnswered(reply, popup);
            discard();
        },
        [self, settle, discard](const kit::HttpError&) {
            if (settle())
                KTScreenFeedback::showNetworkToast(self->m_host->addressNoticeView());
            discard();
        });
}

void KTPackageAddress::historyAnswered(const QJsonValue& reply, KTChangeAddressAlertView* popup)
{
    const KTOrderAnswer answer = KTOrderAnswer::read(reply);
    KT_LOG(
        QStringLiteral("更换地址：获取历史渠道->->->%1").arg(kit::describe(kit::valueAt(reply, {"Result"}))));
    if (answer.is(KTShopAnswer::Outcome::Ignored) || !popup)
        return;
    QWidget* view = m_host->addressNoticeView();
    if (answer.is(KTShopAnswer::Outcome::Done)) {
        const QString opening = m_host->openingAddress();
        // A count of 0 gives one row, the opening address, in compact style. Any other count gives
        // two elements, the opening address and the whole reply object, in style 1.
        const bool none = kit::describe(reply.toObject().value("count")) == u"0";
        popup->setDataAry(none ? QJsonArray{opening} : QJsonArray{opening, reply});
        m_popup = popup;
        popup->show(view, none ? KTChangeAddressAlertView::kCompactStyle : 1);
        popup->table()->reloadData();
        return;
    }
    QPointer<KTPackageAddress> self = this;
    // Copied out because answer is gone when the notice closes and the callback runs.
    const bool expired = answer.is(KTShopAnswer::Outcome::Expired);
    KTScreenFeedback::showNotice(view, QRectF(QPointF(0, 0), view->size()), answer.notice, 2,
                                 [self, expired] {
                                     if (self && expired)
                                         self->m_host->addressSessionEnded();
                                 });
}

void KTPackageAddress::onClickCancel()
{
    // The tap comes from the pop-up's own button, so deletion waits for the event loop. Once it is
    // deleted the QPointer is null and a further cancel does nothing.
    if (m_popup) {
        m_popup->removeFromSuperview();
        m_popup->deleteLater();
    }
}
