#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/Image.h"
#include "kit/ui/View.h"

// An image tile with a caption over its lower third: a chat user's avatar and name.
class EMRemarkImageView : public kit::View {
    Q_OBJECT
public:
    explicit EMRemarkImageView(const QRectF& frame, QWidget* parent = nullptr);

    int index() const { return m_index; }
    void setIndex(int index) { m_index = index; }
    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

    QString remark() const { return m_remark; }
    // A messaging user name: the caption shows the cached profile's nickname (else the
    // name) and the tile the profile's avatar.
    void setRemark(const QString& remark);
    kit::Image image() const { return m_image; }
    void setImage(const kit::Image& image);

    kit::ImageView* imageView() const { return m_imageView; }
    kit::Label* remarkLabel() const { return m_remarkLabel; }

private:
    int m_index = 0;
    bool m_editing = false;
    QString m_remark;
    kit::Image m_image;
    kit::ImageView* m_imageView = nullptr;
    kit::Label* m_remarkLabel = nullptr;
};
