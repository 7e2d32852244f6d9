#pragma once

#include <QString>

// Screens the app core knows by name: their keys in the screen registry, which are also
// their page names in the page-view records. Named here once, so that the tabs, the page
// records and the log-in checks agree.
namespace KTScreenNames {

inline const QString board = QStringLiteral("KTMessageBoard");
inline const QString topics = QStringLiteral("KTUserTopic");
inline const QString login = QStringLiteral("KTUserLogin");

}  // namespace KTScreenNames
