/*
 * Provides the long-press wiring that the people rows share.
 */
#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"

#include "kit/ui/GestureRecognizer.h"

KTBaseTableViewCell::KTBaseTableViewCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent)
{
}

kit::LongPressGestureRecognizer* KTBaseTableViewCell::addRowLongPress(std::function<bool()> ready,
                                                                      std::function<void()> report)
{
    auto* press = new kit::LongPressGestureRecognizer(this);
    press->addAction(this, [ready = std::move(ready), report = std::move(report)](kit::GestureRecognizer* g) {
        // A held press passes through several states, so acting on Began alone gives one report
        // per press. The ready test runs at that moment, not when the recognizer is added.
        if (g->state() == kit::GestureRecognizer::Began && ready())
            report();
    });
    kit::addGestureRecognizer(this, press);
    return press;
}
