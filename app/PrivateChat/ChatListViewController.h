#pragma once

#include "Common/KTViewController.h"

// The conversation list, one child of the chat tab (stand-in until the chat home is built).
class ChatListViewController : public KTViewController {
    Q_OBJECT
public:
    explicit ChatListViewController(QObject* parent = nullptr) : KTViewController(parent) {}
    QString className() const override { return QStringLiteral("ChatListViewController"); }
    int transformType() const override { return 1; }
};
