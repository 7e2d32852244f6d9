#pragma once

#include "PrivateChat/BaseClass/KTBaseModel.h"

#include "kit/ui/Forward.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/TableViewCell.h"

#include <QString>
#include <functional>
#include <optional>

// A row of the people lists: it keeps the record it shows. Each row class answers its
// own height for a record.
class KTBaseTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTBaseTableViewCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                 QWidget* parent = nullptr);

    KTBaseModelPtr dataForCell() const { return m_dataForCell; }
    // Subclasses call this first, then fill their views from the record.
    virtual void setDataForCell(const KTBaseModelPtr& data) { m_dataForCell = data; }

    static double cellHeightForModel(const KTBaseModel& model)
    {
        Q_UNUSED(model);
        return 0;
    }

protected:
    // A long press on the whole row that reports `report` once, when the press is
    // recognised, and only while `ready` holds (a delegate and an index path are set).
    kit::LongPressGestureRecognizer* addRowLongPress(std::function<bool()> ready,
                                                     std::function<void()> report);

private:
    KTBaseModelPtr m_dataForCell;
};

// A row class as the cell factory answers it: its name (the reuse identifier the lists
// register it under), how one is made, and its height for a record.
struct KTCellClass {
    using Maker = std::function<KTBaseTableViewCell*(kit::TableViewCell::Style, const QString&)>;
    QString name;
    Maker make;
    std::function<double(const KTBaseModel&)> cellHeightForModel;
};

template <class Cell>
const KTCellClass& KTCellClassOf()
{
    static const KTCellClass cellClass{
        QString::fromLatin1(Cell::staticMetaObject.className()),
        [](kit::TableViewCell::Style style, const QString& id) -> KTBaseTableViewCell* {
            return new Cell(style, id);
        },
        [](const KTBaseModel& model) { return Cell::cellHeightForModel(model); },
    };
    return cellClass;
}
