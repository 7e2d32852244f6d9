#pragma once

#include <QString>

class QWidget;

// What a screen that pays for orders lends the payment dispatch and the order-state
// check: its kind (which decides the texts and whether a check follows), the content
// view its notices go into, and what it does once a bought package is confirmed.
class KTPayingScreen {
public:
    enum class Kind { PayForOrder, MyIndent, PhoneRecharge, RechargeRecords };

    virtual ~KTPayingScreen() = default;
    virtual Kind payingKind() const = 0;
    virtual QWidget* paymentNoticeView() = 0;
    // The order is paid and the account's new time confirmed: the form pops, my orders reloads.
    virtual void indentConfirmed() {}

    static bool paysPackages(Kind kind) { return kind == Kind::PayForOrder || kind == Kind::MyIndent; }
};
