#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// The keys that the simulated keyboard's panel draws (kit/ui/Keyboard.h).
namespace kit {

struct KeyboardKey {
    QString label;
    QRectF frame;           // in the panel's coordinates
    bool function = false;  // shift, delete, numbers, return: the darker keys
};

// The phone keyboard's face on a panel of this size: three rows of letters, shift and
// delete beside the last, and the number, space ("空格") and return keys below; the
// return key reads `returnTitle`.
QList<KeyboardKey> keyboardKeys(const QSizeF& size, const QString& returnTitle = QStringLiteral("换行"));

}  // namespace kit
