#pragma once

#include <QString>

namespace kit {
class Label;
}

// Chat names by messaging user name: the chat profile cache's nickname when it has one,
// else the user name.
namespace UILabelPrase {

void setTextWithUsername(kit::Label* label, const QString& username);

}  // namespace UILabelPrase
