#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>

// One favourite post: its author, date, first picture, text and link, and the sizes of
// its row (measured anew on every read).
class KTMyCollectionModel {
public:
    void setDataInfo(const QJsonObject& dataInfo);

    QJsonObject dataInfo;
    QJsonArray attachment;
    QString attachmentIndexZero;
    QString userid;
    QString invitationID;
    QString nickName;
    QString avatorUrl;
    QString content;
    QString addTime;
    QString url;

    // P = (W − 20) / 5 with a picture, else 0.
    float picterButtonHeight() const;
    // The text's height at font 16/17, beside the picture when the post has an avatar,
    // capped at P.
    float textHeight() const;
    float cellHeight() const;

    // The side of a post's picture, P.
    static double pictureSide();
};

using KTMyCollectionModelPtr = std::shared_ptr<KTMyCollectionModel>;
