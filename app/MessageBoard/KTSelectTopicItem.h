#pragma once

#include <QJsonValue>
#include <QString>
#include <memory>

// One topic the chooser offers. Each text is the reply's value as "%@" shows it: numbers
// as decimal text, a missing key as "(null)".
class KTSelectTopicItem {
public:
    static std::shared_ptr<KTSelectTopicItem> detailModelWithDict(const QJsonValue& dict);

    QString imgtopic;  // the topic's picture
    QString name;
    QString postnum;  // shown as delivered
    QString show_template;
    QString topic_id;
    QString subname;
};

using KTSelectTopicItemPtr = std::shared_ptr<KTSelectTopicItem>;
