#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The UnionPay plug-in's side: starting a payment with a transaction number; the result
// text ("success", "fail" or "cancel") reaches the delegate once, on a later turn.
namespace kit {

class UnionPay {
public:
    // `viewController` presents the plug-in's screens and is the context: when it is
    // gone before the result, nobody hears it. False when the arguments are unusable.
    static bool startPay(const QString& tn, const QString& mode, QObject* viewController,
                         std::function<void(const QString& result)> delegate);

    // Tests: the plug-in answers this text (any text, not only the three it documents)
    // instead of the wallet's outcome; nullopt goes back to the wallet.
    static void setAnswer(std::optional<QString> answer);
    // Tests: transaction numbers started so far.
    static QStringList startedTransactions();
    static void reset();
};

}  // namespace kit
