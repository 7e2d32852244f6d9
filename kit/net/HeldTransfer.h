#pragma once

#include "kit/net/NetworkEngine.h"

#include <QObject>
#include <memory>

namespace kit {

// A transfer held under its owner: it goes with the owner (without a callback), or is
// let go with deleteLater() once over. Its lifetime can also bound timers (kit::after).
class HeldTransfer : public QObject {
    Q_OBJECT
public:
    explicit HeldTransfer(QObject* owner) : QObject(owner) {}
    std::unique_ptr<NetworkTransfer> transfer;
};

}  // namespace kit
