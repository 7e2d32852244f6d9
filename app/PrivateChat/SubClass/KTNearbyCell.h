/*
 * Declares a reusable list row and the interface through which it reports a long press. The owner
 * sets the delegate and the index path on the row, and the press is passed on only when both are
 * there. The label getters expose the row's own views, not copies, so a change made through them
 * shows on screen.
 */
#pragma once

#include "PrivateChat/BaseClass/KTBaseTableViewCell.h"

#include "kit/ui/Forward.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonValue>
#include <optional>

class KTNearbyCellDelegate {
public:
    virtual ~KTNearbyCellDelegate() = default;
    // The default body does nothing, so a delegate overrides it only if it wants the press.
    virtual void cellImageViewLongPressAtIndexPath(const kit::IndexPath& indexPath) { Q_UNUSED(indexPath); }
};

// A nearby person's row: avatar, name, the sex badge with the age, the star sign, the
// signature, and the distance with the relative time of the entry.
class KTNearbyCell : public KTBaseTableViewCell {
    Q_OBJECT
public:
    explicit KTNearbyCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                          QWidget* parent = nullptr);

    void setDataForCell(const KTBaseModelPtr& data) override;
    void layoutSubviews() override;
    // The height is the same for any model. The bottom line therefore sits at y 84 when the
    // content view has the full height.
    static double cellHeightForModel(const KTBaseModel&) { return 85; }
    // The people relative-time text of a stamp (the record holds it already).
    static QString setAddTime(const QJsonValue& time);

    KTNearbyCellDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTNearbyCellDelegate* delegate) { m_delegate = delegate; }
    std::optional<kit::IndexPath> indexPath() const { return m_indexPath; }
    // Has to be set again when the row is reused for another position, or a press would report the
    // old one. An empty value turns the report off.
    void setIndexPath(const std::optional<kit::IndexPath>& indexPath) { m_indexPath = indexPath; }
    kit::View* bottomLineView() const { return m_bottomLineView; }

    kit::Label* nickNameLabel() const { return m_nickNameLabel; }
    kit::Label* sexLabel() const { return m_sexLabel; }
    kit::ImageView* sexImageView() const { return m_sexImageView; }
    kit::Label* ageLabel() const { return m_ageLabel; }
    kit::Label* constellationLabel() const { return m_constellationLabel; }
    kit::Label* signNameLabel() const { return m_signNameLabel; }
    kit::Label* distanceAndaddTimeLabel() const { return m_distanceAndaddTimeLabel; }

private:
    // The view pointers have no initial value here; the constructor must assign each of them
    // before any fill or layout.
    kit::ImageView* m_cavtarImageView;
    kit::Label* m_nickNameLabel;
    kit::Label* m_sexLabel;
    kit::Label* m_constellationLabel;
    kit::Label* m_signNameLabel;
    kit::Label* m_distanceAndaddTimeLabel;
    kit::ImageView* m_sexImageView;
    kit::Label* m_ageLabel;
    kit::WeakDelegate<KTNearbyCellDelegate> m_delegate;
    std::optional<kit::IndexPath> m_indexPath;
    kit::View* m_bottomLineView;
};
