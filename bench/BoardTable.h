#pragma once

#include "Common/KTPagedList.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTMessageTableItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

#include <QObject>

// The board's post list and table as the board screen sets them up, without the screen:
// the shared paged list reading posts into records and keeping their heights, the board's
// own post cells with their buttons wired, a pinned post first and the next page after
// the last post's id.
namespace bench {

struct BoardTable : QObject, kit::TableViewDataSource, kit::TableViewDelegate {
    KTPagedList<KTMessageTableItemPtr> list;
    kit::TableView table{QRectF(0, 0, 320, 568)};

    BoardTable()
    {
        list.setRecordReader(
            [](const QJsonValue& post) { return KTMessageTableItem::detailModelWithDict(post); });
        list.setHeightRule([](const KTMessageTableItemPtr& item) {
            return KTMessageTableCell::heightForMessageItem(*item);
        });
        list.setPageHead([](const QJsonValue& objlist) {
            const QJsonValue pinned = objlist[QStringLiteral("superdata")];
            return pinned.isObject() ? QList{KTMessageTableItem::detailModelWithDict(pinned)}
                                     : QList<KTMessageTableItemPtr>{};
        });
        list.setCursorRule([](const QList<KTMessageTableItemPtr>& rows) { return rows.last()->postID(); });
        table.setSeparatorStyle(kit::TableView::SeparatorNone);
        table.setDataSource(this);
        table.setDelegate(this);
        list.attach(&table);
        table.show();
    }

    void tapped(kit::Button*) {}

    int numberOfRowsInSection(kit::TableView*, int) override { return list.count(); }
    double heightForRowAtIndexPath(kit::TableView* t, const kit::IndexPath& ip) override
    {
        return list.rowHeight(ip.row, t->width());
    }
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* t, const kit::IndexPath& ip) override
    {
        static const QString identifier = QStringLiteral("KTMessageTableCell");
        auto* cell = qobject_cast<KTMessageTableCell*>(t->dequeueReusableCell(identifier));
        if (!cell)
            cell = new KTMessageTableCell(kit::TableViewCell::StyleDefault, identifier);
        for (kit::Button* control :
             {cell->headImage(), cell->userName(), cell->likeButton(), cell->commentButton(),
              cell->collectButton(), cell->webLink(), cell->attention()})
            control->addTarget(this, &BoardTable::tapped, kit::ControlEventTouchUpInside);
        for (kit::Button* photo : cell->attachments())
            photo->addTarget(this, &BoardTable::tapped, kit::ControlEventTouchUpInside);
        cell->setMessageItem(list.rows().at(ip.row));
        return cell;
    }
};

}  // namespace bench
