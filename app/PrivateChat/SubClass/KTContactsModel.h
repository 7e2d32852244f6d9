#pragma once

#include "PrivateChat/BaseClass/KTPersonModel.h"

// One user whom the signed-in user follows.
class KTContactsModel : public KTPersonModel {
public:
    using KTPersonModel::KTPersonModel;
    // The following list puts a replacement in place of an empty name.
    void setNickName(const QString& name) { m_nickName = name; }
    // What the search compares.
    QString showName() const { return m_nickName; }
};
