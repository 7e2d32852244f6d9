/*
 * Answers a payment request with a result text on a later turn, without any URL. startPay checks
 * its arguments, notes the transaction number and fixes the answer from the wallet's outcome,
 * which a text set through setAnswer overrides. The noted numbers are kept in a shared list that
 * lasts until reset.
 */
#include "kit/pay/UnionPay.h"

#include "kit/core/Clock.h"
#include "kit/pay/PayWallet.h"

namespace kit {

namespace {

QStringList& started()
{
    static QStringList list;
    return list;
}

std::optional<QString>& pinnedAnswer()
{
    static std::optional<QString> answer;
    return answer;
}

}  // namespace

bool UnionPay::startPay(const QString& tn, const QString& mode, QObject* viewController,
                        std::function<void(const QString&)> delegate)
{
    if (tn.isEmpty() || mode.isEmpty() || !viewController || !delegate)
        return false;
    started() << tn;
    // Covers both a failed payment and an unavailable wallet.
    QString answer = QStringLiteral("fail");
    if (PayWallet::outcome() == PayWallet::Outcome::Success)
        answer = QStringLiteral("success");
    else if (PayWallet::outcome() == PayWallet::Outcome::Cancel)
        answer = QStringLiteral("cancel");
    if (pinnedAnswer())
        answer = *pinnedAnswer();
    onNextTurn(viewController, [delegate, answer] { delegate(answer); });
    return true;
}

QStringList UnionPay::startedTransactions()
{
    return started();
}

void UnionPay::setAnswer(std::optional<QString> answer)
{
    pinnedAnswer() = std::move(answer);
}

void UnionPay::reset()
{
    started().clear();
    pinnedAnswer().reset();
}

}  // namespace kit
