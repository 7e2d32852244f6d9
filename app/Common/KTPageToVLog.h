#pragma once

#include <QHash>
#include <QString>

// Screen page names to the tags the usage-log server expects.
class KTPageToVLog {
public:
    KTPageToVLog() = delete;

    // The tag of a page name, or a null QString when the table has none.
    static QString vlogWithPage(const QString& page);
    // The tag of a page name, or the name itself when the table has none.
    static QString tagOrPage(const QString& page);
    static QHash<QString, QString> pageToVlog();
};
