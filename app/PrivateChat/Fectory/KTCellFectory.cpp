/*
 * Chooses the row class for a people record by the record's runtime type and makes rows of it. A
 * new kind of record needs its own test in cellClassForModel; cellForModel then follows without a
 * change.
 */
#include "PrivateChat/Fectory/KTCellFectory.h"

#include "PrivateChat/SubClass/KTDefriendLiseCell.h"
#include "PrivateChat/SubClass/KTDefriendListModel.h"
#include "PrivateChat/SubClass/KTFansListCell.h"
#include "PrivateChat/SubClass/KTFansListModel.h"
#include "PrivateChat/SubClass/KTNearbyCell.h"
#include "PrivateChat/SubClass/KTNearbyModel.h"

const KTCellClass* KTCellFectory::cellClassForModel(const KTBaseModel* model)
{
    const KTCellClass* found = nullptr;
    // A null model fails this cast and the two after it, so it ends as nullptr like an unknown
    // record.
    if (dynamic_cast<const KTNearbyModel*>(model))
        found = &KTCellClassOf<KTNearbyCell>();
    if (dynamic_cast<const KTDefriendListModel*>(model))
        found = &KTCellClassOf<KTDefriendLiseCell>();
    if (dynamic_cast<const KTFansListModel*>(model))
        found = &KTCellClassOf<KTFansListCell>();
    return found;
}

KTBaseTableViewCell* KTCellFectory::cellForModel(const KTBaseModel* model,
                                                 const QString& reuseabledIdentifier)
{
    const KTCellClass* cellClass = cellClassForModel(model);
    // The caller must expect nullptr when no class matched.
    return cellClass ? cellClass->make(kit::TableViewCell::StyleDefault, reuseabledIdentifier) : nullptr;
}
