#pragma once

// Qt's own debug and info lines (the browser engine's set-up among them) follow the log's
// debug category (kit/core/Log.h): off unless it is on. A program calls this once at start,
// before its QApplication. Qt's warnings stay; QT_LOGGING_RULES still decides over this.
namespace kit::Log {

void applyToQtCategories();

}  // namespace kit::Log
