#pragma once

#include <QString>

// A page view that a tab root sends for its own inner list (a list switch or a
// further page): from the last reported page to `pageName`, with the seconds since
// the last report; afterwards `pageName` is the last reported page.
void KTSendInnerListPageView(const QString& pageName, const QString& pageIdx = QStringLiteral("0"));
