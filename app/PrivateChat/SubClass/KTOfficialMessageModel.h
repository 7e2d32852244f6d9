#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>
#include <memory>

// One notice of the official account, as the official messages keep it: each value is the
// "%@" text of its reply key, the time both as sent (the paging cursor) and as shown.
class KTOfficialMessageModel {
public:
    static std::shared_ptr<KTOfficialMessageModel> detailModelWithDict(const QJsonObject& dict);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    // The shown date: "yyyy-MM-dd" for an earlier year, "MM-dd" for this one (or later).
    QString addTime() const { return m_addTime; }
    // Takes the time stamp in milliseconds, as sent, and keeps its shown date.
    void setAddTime(const QString& timeStamp);
    QString recordTimeStamp() const { return m_recordTimeStamp; }
    void setRecordTimeStamp(const QString& stamp) { m_recordTimeStamp = stamp; }
    QString imgUrl() const { return m_imgUrl; }
    void setImgUrl(const QString& url) { m_imgUrl = url; }
    QString messageContent() const { return m_messageContent; }
    void setMessageContent(const QString& text) { m_messageContent = text; }
    QString messageType() const { return m_messageType; }
    void setMessageType(const QString& type) { m_messageType = type; }
    QString directInfo() const { return m_directInfo; }
    void setDirectInfo(const QString& info) { m_directInfo = info; }
    // What a tap opens: 1 post, 2 topic, 3 profile, 4 in-app page, 5 help, 6 browser; 0 none.
    qint64 directType() const { return m_directType; }
    void setDirectType(qint64 type) { m_directType = type; }
    qint64 systemType() const { return m_systemType; }
    void setSystemType(qint64 type) { m_systemType = type; }
    bool imgUrlEmpty() const { return m_imgUrlEmpty; }
    void setImgUrlEmpty(bool empty) { m_imgUrlEmpty = empty; }
    bool contentEmpty() const { return m_contentEmpty; }
    void setContentEmpty(bool empty) { m_contentEmpty = empty; }

private:
    QString m_title;
    QString m_addTime;
    QString m_recordTimeStamp;
    QString m_imgUrl;
    QString m_messageContent;
    QString m_messageType;
    QString m_directInfo;
    qint64 m_directType = 0;
    qint64 m_systemType = 0;
    bool m_imgUrlEmpty = false;
    bool m_contentEmpty = false;
};

using KTOfficialMessageModelPtr = std::shared_ptr<KTOfficialMessageModel>;
