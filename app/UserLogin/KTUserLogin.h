#pragma once

#include "Common/KTViewController.h"

// The log-in screen, as far as the app core needs it: where it was opened from, and
// the session's "in log-in" flag while it is on screen.
class KTUserLogin : public KTViewController {
    Q_OBJECT
public:
    explicit KTUserLogin(QObject* parent = nullptr) : KTViewController(parent) {}
    QString className() const override { return QStringLiteral("KTUserLogin"); }

    // 1: the window's root at start-up; 0: a modal new log-in over the tab screen.
    uint comeFrom() const { return m_comeFrom; }
    void setComeFrom(uint comeFrom) { m_comeFrom = comeFrom; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    uint m_comeFrom = 0;
};
