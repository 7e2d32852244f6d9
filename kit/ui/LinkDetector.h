#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The platform's link detector, for web addresses only: "http://" and "https://"
// addresses, and "www." ones, which are read as http. Ranges count UTF-16 units.
namespace kit {

struct LinkMatch {
    int start = 0;
    int length = 0;
    QUrl url;
};

QList<LinkMatch> detectLinks(const QString& text);

}  // namespace kit
