#pragma once

#include <QStringList>

class QWidget;

namespace kt::test {

// The texts a window shows at the moment: its toasts, its self-dismissing notice boxes
// and its visible HUD hints.
QStringList toastTexts(const QWidget* window);
QStringList noticeTexts(const QWidget* window);
QStringList hintTexts(const QWidget* window);

}  // namespace kt::test
