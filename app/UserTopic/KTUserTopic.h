#pragma once

#include "Common/KTViewController.h"

// The topics tab, the second tab's root (stand-in until the topics are built): it
// reports its inner list switches as page views of their own.
class KTUserTopic : public KTViewController {
    Q_OBJECT
public:
    explicit KTUserTopic(QObject* parent = nullptr) : KTViewController(parent) {}
    QString className() const override { return QStringLiteral("KTUserTopic"); }

    // Switches between all topics (0) and followed topics (1).
    void selectList(int index);
};
