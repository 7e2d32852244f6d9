#pragma once

#include "Common/KTViewController.h"

// The message board, the first tab's root (stand-in until the board is built): it
// reports its inner list switches as page views of their own.
class KTMessageBoard : public KTViewController {
    Q_OBJECT
public:
    explicit KTMessageBoard(QObject* parent = nullptr) : KTViewController(parent) {}
    QString className() const override { return QStringLiteral("KTMessageBoard"); }

    // Switches between the newest (0) and hottest (1) lists.
    void selectList(int index);
};
