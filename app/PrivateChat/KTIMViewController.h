#pragma once

#include "Common/KTViewController.h"

#include "kit/ui/ViewController.h"

#include <QPointer>

class ContactsViewController;

// The chat tab's container (stand-in until the chat home is built): it shows the
// following list as its page and carries "附近", which opens the nearby people.
class KTIMViewController : public kit::ViewController, public KTContainerDelegate {
    Q_OBJECT
public:
    explicit KTIMViewController(QObject* parent = nullptr) : kit::ViewController(parent) {}
    QString className() const override { return QStringLiteral("KTIMViewController"); }

    QString page_tagClass() const { return m_page_tagClass; }
    ContactsViewController* contacts() const { return m_contacts; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    // Shows the child of `transformType` (1 conversations, 2 follows).
    void viewController(KTViewController* controller, int transformType) override;
    void showChild(int transformType);
    // The right item: the nearby people, without the bottom bar.
    void rightBarButtonItemActive();

private:
    QString m_page_tagClass;
    QPointer<ContactsViewController> m_contacts;
};
