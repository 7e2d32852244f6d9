#pragma once

#include "kit/ui/ViewController.h"

#include <functional>

// What the screens opened before their own features are built share: the back item,
// which calls the opener's block (when the screen takes one) with "nothing changed
// here" and pops the screen.
class KTStandInScreen : public kit::ViewController {
    Q_OBJECT
public:
    explicit KTStandInScreen(QObject* parent = nullptr);

    void viewDidLoad() override;
    virtual void onClickLeftButtonItem();

protected:
    void popSelf();
    void setBackBlock(std::function<void(bool)> block) { m_backBlock = std::move(block); }

private:
    std::function<void(bool)> m_backBlock;
};
