#pragma once

#include "Common/KTViewController.h"

// The follow list, the other child of the chat tab (stand-in until the chat home is built).
class ContactsViewController : public KTViewController {
    Q_OBJECT
public:
    explicit ContactsViewController(QObject* parent = nullptr) : KTViewController(parent) {}
    QString className() const override { return QStringLiteral("ContactsViewController"); }
    int transformType() const override { return 2; }
};
