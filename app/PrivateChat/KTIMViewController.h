#pragma once

#include "Common/KTViewController.h"

#include "kit/ui/ViewController.h"

// The chat tab's container (stand-in until the chat home is built): it shows the
// conversation list or the follow list and reports each switch as a page view.
class KTIMViewController : public kit::ViewController, public KTContainerDelegate {
    Q_OBJECT
public:
    explicit KTIMViewController(QObject* parent = nullptr) : kit::ViewController(parent) {}
    QString className() const override { return QStringLiteral("KTIMViewController"); }

    QString page_tagClass() const { return m_page_tagClass; }

    void viewDidAppear(bool animated) override;
    // Shows the child of `transformType` (1 conversations, 2 follows).
    void viewController(KTViewController* controller, int transformType) override;
    void showChild(int transformType);

private:
    QString m_page_tagClass;
};
