/*
 * Declares the followed person's row and the interface through which it reports a long press. The
 * table's owner supplies a delegate and an index path beside the record; with either one unset, a
 * long press is not reported.
 */
#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"
#include "PrivateChat/SubClass/KTFollowRowViews.h"

#include "kit/ui/WeakDelegate.h"

#include <optional>

class KTContactsCellDelegate {
public:
    virtual ~KTContactsCellDelegate() = default;
    virtual void cellImageViewLongPressAtIndexPath(const kit::IndexPath& indexPath) = 0;
};

// A followed person's row: avatar, name, signature and the follow badge. A long press
// tells the delegate once, when it is recognised.
class KTContactsCell : public KTBaseTableViewCell {
    Q_OBJECT
public:
    explicit KTContactsCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                            QWidget* parent = nullptr);

    void setDataForCell(const KTBaseModelPtr& data) override;
    void layoutSubviews() override;
    // The model is ignored: a row is 80 high whatever its texts are.
    static double cellHeightForModel(const KTBaseModel&) { return 80; }

    KTContactsCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTContactsCellDelegate* delegate) { m_delegate = delegate; }
    std::optional<kit::IndexPath> indexPath() const { return m_indexPath; }
    // Set this again when the cell moves to another row, since the long press reports the stored
    // value; std::nullopt turns the report off.
    void setIndexPath(const std::optional<kit::IndexPath>& indexPath) { m_indexPath = indexPath; }

    const KTFollowRowViews& views() const { return m_views; }

private:
    KTFollowRowViews m_views;
    kit::WeakDelegate<KTContactsCellDelegate> m_delegate;
    std::optional<kit::IndexPath> m_indexPath;
};
