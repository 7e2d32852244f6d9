#pragma once

#include "PrivateChat/SubClass/ChatView/MessageView/MessageModel.h"
#include "kit/ui/Forward.h"
#include "kit/ui/IndexPath.h"
#include "kit/ui/TableViewCell.h"

class EMChatBaseBubbleView;

// A message row: the sender's avatar on the sender's side (own messages right, the
// peer's left), the sender's name in groups, and the bubble that the concrete row adds.
// The model given at creation fixes the side and the kind for the cell's whole life,
// which is why the reuse identifier names both.
class EMChatViewBaseCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static constexpr double kHeadImageSize = 40;

    EMChatViewBaseCell(const MessageModelPtr& model, const QString& reuseIdentifier,
                       QWidget* parent = nullptr);

    MessageModelPtr messageModel() const { return m_messageModel; }
    virtual void setMessageModel(const MessageModelPtr& model);
    kit::ImageView* headImageView() const { return m_headImageView; }
    kit::Label* nameLabel() const { return m_nameLabel; }
    EMChatBaseBubbleView* bubbleView() const { return m_bubbleView; }
    void setBubbleView(EMChatBaseBubbleView* bubble) { m_bubbleView = bubble; }

    // Places the avatar by side; the concrete row adds its own views after this.
    virtual void setupSubviewsForMessageModel(const MessageModelPtr& model);
    void layoutSubviews() override;

    void headImagePressed(kit::TapGestureRecognizer* recognizer);

signals:
    void avatarTapped(const MessageModelPtr& model);

public:
    static QString cellIdentifierForMessageModel(const MessageModelPtr& model);
    static double tableView(kit::TableView* tableView, const kit::IndexPath& indexPath,
                            const MessageModelPtr& model);

protected:
    // The side the cell was made for.
    bool isSenderCell() const { return m_isSender; }

private:
    bool m_isSender;
    MessageModelPtr m_messageModel;
    kit::ImageView* m_headImageView;
    kit::Label* m_nameLabel;
    EMChatBaseBubbleView* m_bubbleView = nullptr;
};
