#pragma once

#include "Shop/KTPayingScreen.h"
#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"

namespace kt::test {

// A screen that pays, as the dispatch and the order-state check see one: a content view
// for the notices and a count of the confirmations it was told of.
class PayingScreenDouble : public kit::ViewController, public KTPayingScreen {
    Q_OBJECT
public:
    explicit PayingScreenDouble(Kind kind) : m_kind(kind) {}
    Kind payingKind() const override { return m_kind; }
    QWidget* paymentNoticeView() override
    {
        if (!m_content) {
            m_content = new kit::View(view()->bounds());
            view()->addSubview(m_content);
        }
        return m_content;
    }
    void indentConfirmed() override { ++confirmations; }

    int confirmations = 0;

private:
    Kind m_kind;
    QPointer<kit::View> m_content;
};

}  // namespace kt::test
