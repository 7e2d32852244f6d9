#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"

// Which row shows a people record: blocked users, fans and nearby people each have theirs.
class KTCellFectory {
public:
    KTCellFectory() = delete;

    // Tested in order, a subclass matching too, the last match winning: nearby person,
    // blocked user, fan. Nothing for any other record.
    static const KTCellClass* cellClassForModel(const KTBaseModel* model);
    // A new row of that class in the default style.
    static KTBaseTableViewCell* cellForModel(const KTBaseModel* model, const QString& reuseabledIdentifier);
};
