#pragma once

#include <QJsonValue>
#include <QString>
#include <QUrl>

// A topic's template form: a web page of the topic's own whose address carries the
// form's two heights, which answers "senddata();" with the filled-in data, and whose
// filled-in form is shown read-only under "<address>/<extend>". One reading for the
// composer and for every list that shows such a post.
namespace KTTopicTemplate {

// An address longer than 10 characters; "", "(null)" and the like mean "no form".
bool isInUse(const QString& address);
// The composer's form height: the number in the 3 characters after the first
// "wheight"; 0 unless the address is in use and holds "width". Never negative.
double formHeight(const QString& address);
// The filled-in form's display height, the same reading after "rheight".
double displayHeight(const QString& address);
// Where a filled-in form is shown: the address, "/", and the extend as one
// percent-encoded path component. Empty unless that is an http or https address.
QUrl displayURL(const QString& address, const QString& extend);

// What the page's answer to "senddata();" makes of a post.
struct SendData {
    bool refused = false;  // the form said no: show `message`, publish nothing
    QString message;
    QString extend;  // the post's "extend" when not refused
};
SendData readSendData(const QString& answer);
// The form's data as a post carries it: indented JSON with every blank taken out.
QString extendText(const QJsonValue& message);

}  // namespace KTTopicTemplate
