#pragma once

#include <QJsonObject>
#include <QStringList>
#include <memory>

// A board post that was not published, read from its dictionary on every call:
// "timestamp" (seconds since 1970, number or decimal text), "content", "attachment" (photo
// file names), "keys" and "unsendCause".
class KTDraftDataModel {
public:
    explicit KTDraftDataModel(const QJsonObject& dataInfo = {}) : m_dataInfo(dataInfo) {}

    const QJsonObject& dataInfo() const { return m_dataInfo; }
    void setDataInfo(const QJsonObject& dataInfo) { m_dataInfo = dataInfo; }

    // "yyyy-MM-dd HH:mm" in the device's time zone; "" for a time no clock shows.
    QString addTime() const;
    // Null when the draft has no "content" text.
    QString content() const;
    QStringList attachment() const;
    QJsonArray keyArray() const;
    QString unsendCause() const;
    // The first photo's file in `folder`, or "" when it has none or its name is not a plain
    // file name: a name from a draft never reaches outside the folder.
    QString photoPath(const QString& folder) const;

    // The photo's side (0 without a photo), the text's height and the row's, at the
    // screen's width.
    float picterButtonHeight() const;
    float textFieldHeight() const;
    float cellHeight() const;

    static QString returenDateStyleTimeWithTimestamp(double seconds);
    static bool isPlainFileName(const QString& name);

private:
    QJsonObject m_dataInfo;
};
using KTDraftDataModelPtr = std::shared_ptr<KTDraftDataModel>;
