#pragma once

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The profile record of one user, built from the own-profile reply or from another
// user's reply. Screens share one record by pointer: the profile editor changes the
// personal page's record in place and hands the same record back.
class KTMyInforModel {
public:
    static std::shared_ptr<KTMyInforModel> detailWithNSDictionary(const QJsonObject& dict);
    static std::shared_ptr<KTMyInforModel> detailWithOhterUserInfoDictionary(const QJsonObject& dict);

    // "刚刚", "N分钟前", "N小时前", "1天前" to "3天前", then the stamp's "MM-dd".
    // A stamp ahead of the clock reads "刚刚".
    static QString timeAction(const QJsonValue& stamp);
    // "魔羯座" … "射手座", or "" for a day that no month has.
    static QString calculateConstellationWithMonth(qint64 month, qint64 day);
    static QColor percentLabelTextColorWithIntegrities(const QString& integrities);
    static QString calculatePercentWithIntegrities(const QString& integrities);
    // Writes the image as JPEG into the app's avatar folder; the path, or "" on failure.
    static QString getIconImageLocalPathWithImage(const QImage& image, int index);
    static void removeAllPictersInDocuments();

    QString username, sex, nickname, region, birthday, QQ, hometown, location, company, sign;
    QString integrities, completed, uuid, imcloudid, age, constellation;
    QString follow_status, defriend_status, chat_status;
    std::optional<QJsonObject> positionDictionary, postinfoDictionary, punishDictionary;

    QString avatar() const { return m_avatar; }
    void setAvatar(const QString& avatar) { m_avatar = avatar; }
    const QStringList& avatars() const { return m_avatars; }
    // Stores the list; the main photo follows its first element.
    void setAvatars(const QStringList& avatars);
    QStringList interests;

    QString distance() const;
    QString addtime() const;
    QString total() const;
    std::optional<QJsonArray> imglist() const;
    // The pages' name line: "name constellation", or the name alone; "Olvano用户" for a
    // missing nickname.
    QString nameLine() const;

private:
    void fillPhotosAndInterests(const QJsonObject& dict);

    QString m_avatar;
    QStringList m_avatars;
};
