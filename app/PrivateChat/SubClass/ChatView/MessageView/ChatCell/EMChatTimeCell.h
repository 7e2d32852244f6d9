#pragma once

#include "kit/ui/TableViewCell.h"

// The time row between messages: one centred grey time text.
class EMChatTimeCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 40;

    EMChatTimeCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);
};
