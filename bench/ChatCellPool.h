#pragma once

// The conversation table's cells as the chat benchmarks make them: row heights from the
// models alone, and cells kept per reuse identifier, made once and filled again for each
// page, as the table does while a page scrolls in. A row is the screen's or the fixtures'
// (a message model, or none and a time text).
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatTimeCell.h"
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/EMChatViewCell.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <QHash>
#include <QList>

namespace bench {

template <typename Row>
double chatRowHeight(const Row& row)
{
    return row.model ? EMChatViewCell::tableView(nullptr, {}, row.model) : EMChatTimeCell::kRowHeight;
}

class ChatCellPool {
public:
    explicit ChatCellPool(kit::View& table) : m_table(table) {}

    // Starts a page: every pooled cell is free again.
    void beginPage() { m_used.clear(); }

    // A free cell for `row`, filled and laid out in `frame`.
    template <typename Row>
    void layOut(const Row& row, const QRectF& frame)
    {
        kit::TableViewCell* cell = cellFor(row.model);
        cell->setFrame(frame);
        if (row.model)
            static_cast<EMChatViewCell*>(cell)->setMessageModel(row.model);
        else
            cell->textLabel()->setText(row.time);
        cell->layoutSubviews();
    }

private:
    kit::TableViewCell* cellFor(const MessageModelPtr& model)
    {
        const QString id = model ? EMChatViewBaseCell::cellIdentifierForMessageModel(model)
                                 : QStringLiteral("MessageCellTime");
        QList<kit::TableViewCell*>& cells = m_pool[id];
        int& next = m_used[id];
        if (next < cells.size())
            return cells[next++];
        kit::TableViewCell* cell = model ? static_cast<kit::TableViewCell*>(new EMChatViewCell(model, id))
                                         : new EMChatTimeCell(kit::TableViewCell::StyleDefault, id);
        m_table.addSubview(cell);
        cells.append(cell);
        ++next;
        return cell;
    }

    kit::View& m_table;
    QHash<QString, QList<kit::TableViewCell*>> m_pool;
    QHash<QString, int> m_used;
};

}  // namespace bench
