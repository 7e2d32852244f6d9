#pragma once

#include <QColor>

// The platform's colour constructors and named colours.
namespace kit::Color {

// Components 0…255 (as the app writes them), alpha 0…1.
QColor rgb(double r, double g, double b, double alpha = 1.0);
// Components and alpha 0…1.
QColor fromRGBA(double r, double g, double b, double alpha);
// A grey of white level w (0…1).
QColor white(double w, double alpha = 1.0);
QColor withAlpha(const QColor& color, double alpha);

QColor clear();
QColor black();
QColor whiteColor();
QColor gray();       // 0.5
QColor darkGray();   // 1/3
QColor lightGray();  // 2/3
QColor red();
QColor systemRed();
QColor groupTableViewBackground();

}  // namespace kit::Color
