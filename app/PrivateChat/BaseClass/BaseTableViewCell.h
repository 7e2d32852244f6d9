#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/WeakDelegate.h"

#include <optional>

class BaseTableCellDelegate {
public:
    virtual ~BaseTableCellDelegate() = default;
    virtual void cellImageViewLongPressAtIndexPath(const kit::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};

// A plain list row for a messaging user: the image and text from the chat profile cache,
// a long press that reports the row, and a bottom line.
class BaseTableViewCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit BaseTableViewCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);

    BaseTableCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(BaseTableCellDelegate* delegate) { m_delegate = delegate; }
    std::optional<kit::IndexPath> indexPath() const { return m_indexPath; }
    void setIndexPath(const std::optional<kit::IndexPath>& indexPath) { m_indexPath = indexPath; }
    kit::View* bottomLineView() const { return m_bottomLineView; }

    QString username() const { return m_username; }
    // Shows the user's cached nickname (or the name itself) and avatar.
    void setUsername(const QString& username);

    void layoutSubviews() override;

private:
    kit::WeakDelegate<BaseTableCellDelegate> m_delegate;
    std::optional<kit::IndexPath> m_indexPath;
    kit::View* m_bottomLineView;
    QString m_username;
};
