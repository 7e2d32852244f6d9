#pragma once

#include <QString>
#include <QStringList>

// The service agreement's built-in wording: its preamble, and the headings and bodies of
// its eight sections.
namespace KTExceptionsTexts {

QString preamble();
QStringList headings();
QStringList bodies();

}  // namespace KTExceptionsTexts
